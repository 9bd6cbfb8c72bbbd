// The print-location service answers in XML. The input is a response body: the SDK's helper
// parses it once with every section parser listening (header, directories, services, jobs), as
// the tasks register them, and the records they build are read as the screens read them. A
// malformed answer must give no record, never a crash or a hang.
#include "FuzzSupport.h"

#include "DirectoryXmlParser.h"
#include "JobXmlParser.h"
#include "ResponseHeaderXmlParser.h"
#include "ServicesXmlParser.h"
#include "XmlParserHelper.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto helper = XmlParserHelper::xmlParserWithData(orviofuzz::bytes(data, size));
    if (!helper)
        return 0;
    ResponseHeaderXmlParser header;
    DirectoryXmlParser directories;
    ServicesXmlParser services;
    JobXmlParser jobs;
    for (Parser *parser : std::initializer_list<Parser *> { &header, &directories, &services, &jobs })
        helper->addDelegate(parser);
    (void)helper->parse();
    (void)header.header();
    (void)directories.directories().size();
    (void)services.services().size();
    (void)jobs.job();
    for (Parser *parser : std::initializer_list<Parser *> { &header, &directories, &services, &jobs })
        helper->deleteDelegate(parser);
    return 0;
}
