#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"
#include "platform/RunLoop.h"

// Processors for tests: each turns one made-up type into another; "test/ouro" turns into itself.
// They finish on the next run-loop pass and write nothing.
namespace fakeprocessors {

inline KRDocumentInfoPtr documentOfType(const QString &MIMEType)
{
    auto info = KRDocumentInfo::documentInfo();
    info->setMIMEType(MIMEType);
    return info;
}

// A valid in-memory document of a made-up type.
class FakeInput : public KRDocumentInfo
{
public:
    explicit FakeInput(const QString &MIMEType) { setMIMEType(MIMEType); }
    bool isValid() const override { return true; }
};

template <int From, int To, int Policy = 0> class Step : public KRDocumentProcessorBase
{
public:
    using KRDocumentProcessorBase::KRDocumentProcessorBase;
    static inline int performed = 0;
    static QString type(int n) { return n == 0 ? QStringLiteral("test/ouro") : QStringLiteral("test/t%1").arg(n); }
    static QString className() { return QStringLiteral("Step_%1_%2_%3").arg(From).arg(To).arg(Policy); }
    static int classCachePolicy() { return Policy; }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &)
    {
        if (!input || !input->UTI() || input->MIMEType() != type(From))
            return nullptr;
        auto output = std::make_shared<FakeInput>(type(To));
        output->setID(input->ID());
        return output;
    }

protected:
    void performDocumentProcessing() override
    {
        ++performed;
        setState(QStringLiteral("working"));
        const auto self = std::static_pointer_cast<Step>(shared_from_this());
        platform::RunLoop::current()->perform([self] { self->finishDocumentProcessing(); });
    }
};

// Registers the fake classes once: 1 -> 2 -> 3, 1 -> 4 -> 3 is longer than 1 -> 3 only via 5:
// 5 -> 6 -> 7 and 5 -> 7; a cycle 8 -> 9 -> 8 and the self-loop "test/ouro".
void registerAll();

} // namespace fakeprocessors
