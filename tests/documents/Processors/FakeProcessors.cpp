/*
 * Adds the fake step processors to the class catalog that the chain search reads.
 */
#include "FakeProcessors.h"

namespace fakeprocessors {

void registerAll()
{
    // A function-local static is initialised once, so each test can call this first without adding
    // the classes twice.
    static const bool done = [] {
        // The catalog receives plain pointers, so the class objects are static and stay alive
        // after the call.
        static const KRDocumentProcessorClassOf<Step<1, 2>> a;
        static const KRDocumentProcessorClassOf<Step<2, 3>> b;
        static const KRDocumentProcessorClassOf<Step<5, 6>> c;
        static const KRDocumentProcessorClassOf<Step<6, 7>> d;
        static const KRDocumentProcessorClassOf<Step<5, 7, 1>> e;
        static const KRDocumentProcessorClassOf<Step<8, 9>> f;
        static const KRDocumentProcessorClassOf<Step<9, 8>> g;
        static const KRDocumentProcessorClassOf<Step<0, 0>> h;
        static const KRDocumentProcessorClassOf<Step<10, 11, 2>> i;
        // Chain-first order, so that the one-step preference is what picks 5 -> 7.
        const QList<const KRDocumentProcessorClass *> all { &a, &b, &c, &d, &e, &f, &g, &h, &i };
        for (const KRDocumentProcessorClass *processorClass : all)
            KRDocumentProcessorBase::registerDocumentProcessorClass(processorClass);
        return true;
    }();
    (void)done;
}

} // namespace fakeprocessors
