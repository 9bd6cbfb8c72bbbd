#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/Processors/KRProcessorsContext.h"

#include <QtCore/QVariantMap>

class KRDocumentProcessor;
class KRDocumentProcessorBase;
using KRDocumentProcessorPtr = std::shared_ptr<KRDocumentProcessor>;

// What a processor tells; every call is optional.
class KRDocumentProcessorDelegate
{
public:
    virtual ~KRDocumentProcessorDelegate() = default;
    virtual void documentProcessorWillStartProcessing(KRDocumentProcessor *) { }
    virtual void documentProcessorStateDidChange(KRDocumentProcessor *) { }
    // Not sent after a cancel. With no error the processor's output is the result.
    virtual void documentProcessorDidFinishProcessing(KRDocumentProcessor *, const platform::ErrorPtr &) { }
};

// A processor class: its rule (which inputs it accepts in a context and what it makes of them),
// its cache policy and how to make an instance. Each concrete class registers one from its source.
class KRDocumentProcessorClass
{
public:
    virtual ~KRDocumentProcessorClass() = default;
    virtual QString name() const = 0;
    // The output the class would make of the input; null when it does not accept it. The output
    // carries the input's ID.
    virtual KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context) const = 0;
    // 0 outputs not cached, 1 only the latest, 2 all of them, oldest first.
    virtual int cachePolicy() const { return 0; }
    virtual std::shared_ptr<KRDocumentProcessorBase> makeProcessor(
        const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context) const = 0;

    bool canProcessDocument(const KRDocumentInfoPtr &input, const KRProcessorsContext &context) const
    {
        return outputDocumentWithInputDocument(input, context) != nullptr;
    }
};

// Turns one document info into another of a different type.
class KRDocumentProcessor
{
public:
    virtual ~KRDocumentProcessor() = default;

    virtual KRDocumentInfoPtr inputDocumentInfo() const = 0;
    virtual KRDocumentInfoPtr outputDocumentInfo() = 0;
    virtual KRDocumentInfoPtr cachedOutputDocumentInfo() = 0;
    virtual KRProcessorsContextPtr context() const = 0;
    virtual KRDocumentProcessorDelegate *delegate() const = 0;
    virtual void setDelegate(KRDocumentProcessorDelegate *delegate) = 0;
    virtual platform::ErrorPtr error() const = 0;
    virtual QString state() const = 0;
    virtual bool isCanceled() const = 0;
    virtual bool isStarted() const = 0;
    virtual QVariantMap properties() = 0;

    virtual bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context) = 0;
    virtual bool canUpdateWithContext(const KRProcessorsContextPtr &context) = 0;
    virtual bool updateWithContext(const KRProcessorsContextPtr &context) = 0;
    virtual void startDocumentProcessing() = 0;
    virtual void cancelDocumentProcessing() = 0;

    // The class facade.
    static KRDocumentProcessorPtr documentProcessorForInputDocumentInfo(
        const KRDocumentInfoPtr &input, const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context);
    static void resetCacheWithName(const QString &name);
    static void resetCaches();
    static QVariant cachedPropertyForKey(const QString &key, const QString &cacheName);
};
