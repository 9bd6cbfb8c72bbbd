// IMAP responses come from the mail server. The input is the text of one command's responses as
// the client reads them (literals in their "{n}" CR LF form): the response values the client
// parses, and the same text through the content source's reader of FETCH responses, envelopes,
// body structures and the tokenizer under them. A server's text must give no value, never a
// crash, a hang or a read outside the text.
#include "FuzzSupport.h"

#include "IMAPAdditions.h"
#include "KRIMAPBodyStructure.h"
#include "KRIMAPEnvelope.h"
#include "KRIMAPResponse.h"

#include "platform/mail/IMAPClientPrivate.h"

namespace {

// Walks a value as the commands do: fields by name, lists by index, strings as text.
void imapFuzzWalk(const platform::IMAPClient::Value &value, int depth)
{
    (void)value.string();
    (void)value.field("BODY[]");
    (void)value.field("ENVELOPE");
    (void)value.at(value.items.size() - 1);
    if (depth < 8) {
        for (const auto &item : value.items)
            imapFuzzWalk(item, depth + 1);
    }
}

void imapFuzzBodyStructure(const KRIMAPBodyStructurePtr &structure)
{
    if (!structure)
        return;
    for (const auto &part : structure->successorBodyStructures()) {
        (void)part->partID();
        (void)part->description();
        (void)part->parameter(QStringLiteral("name"));
        (void)part->bodyStructures();
    }
}

void imapFuzzEnvelope(const KRIMAPEnvelopePtr &envelope)
{
    if (!envelope)
        return;
    for (const auto &list : { envelope->from(), envelope->sender(), envelope->replyTo(), envelope->to(),
             envelope->cc(), envelope->bcc() }) {
        if (!list)
            continue;
        (void)list->headerString();
        for (const auto &address : list->addressStructures())
            (void)address->headerString();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray wire = orviofuzz::bytes(data, size);

    // The client's own reader, from the start and from past an untagged response's "* ".
    for (qsizetype start : { qsizetype(0), qsizetype(2) }) {
        if (start > wire.size())
            continue;
        platform::IMAPClient::Value response;
        response.kind = platform::IMAPClient::Value::List;
        qsizetype at = start;
        if (platform::IMAPClient::Value::parseItems(wire, &at, 0, &response.items)) {
            if (at < start || at > wire.size())
                __builtin_trap();
            imapFuzzWalk(response, 0);
        }
    }

    // The content source's reader of the same text.
    const QString text = QString::fromUtf8(wire);
    const KRIMAPFetchResponse fetch(text);
    for (const auto &component : fetch.fetchResponseComponents()) {
        imapFuzzBodyStructure(component->bodyStructure);
        imapFuzzEnvelope(component->envelope);
        (void)fetch.componentWithID(component->ID);
        (void)fetch.componentWithUID(component->UID);
    }
    imapFuzzBodyStructure(KRIMAPBodyStructure::create(text));
    imapFuzzEnvelope(KRIMAPEnvelope::create(text));
    (void)KRIMAPAddressStructures::create(text);

    const int type = IMAPAdditions::responseStringContentType(text);
    if (const auto items = IMAPAdditions::responseComponentsWithStringContentType(text, type)) {
        for (const QString &item : *items)
            (void)IMAPAdditions::responseComponentValue(item);
    }
    (void)IMAPAdditions::responsePairedComponents(text);
    qsizetype start = 0;
    while (!IMAPAdditions::nextWord(text, &start, text.size()).isNull()) { }
    (void)IMAPAdditions::stringByTrimmingParenthesis(text);
    return 0;
}
