#pragma once

#include "GBCloudPrintObject.h"

#include "TestSupport.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace cloudprinttest {

inline const QByteArray XMLDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The root start tag of a resource written as a document: the namespace declared, the version given.
inline QByteArray rootStartTag(const QByteArray &name, bool withVersion = true)
{
    QByteArray tag = "<ns1:" + name + " xmlns:ns1=\"" + GBCloudPrint::NamespaceURI.toUtf8() + "\"";
    if (withVersion)
        tag += " ns1:version=\"1.04\"";
    return tag + ">";
}

// Where two byte strings part, with some context of each, for a readable failure.
inline ::testing::AssertionResult sameBytes(const QByteArray &expected, const QByteArray &actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    qsizetype offset = 0;
    while (offset < expected.size() && offset < actual.size() && expected.at(offset) == actual.at(offset))
        ++offset;
    const qsizetype from = qMax<qsizetype>(0, offset - 30);
    return ::testing::AssertionFailure() << "bytes differ at offset " << offset << "\n expected: ..."
                                         << expected.mid(from, 80).constData() << "\n   actual: ..."
                                         << actual.mid(from, 80).constData();
}

// Evaluates XPath expressions over the document with xmllint, the prefix "ns1" bound to the
// service's namespace; one answer per expression (the text after "Object is a ... : ").
inline QStringList xmllintXPath(const QByteArray &xml, const QStringList &expressions)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("cloudprint-xpath"));
    const QString path = folder + QStringLiteral("/document.xml");
    if (!testsupport::writeFile(path, xml))
        return {};
    QByteArray commands = "setns ns1=" + GBCloudPrint::NamespaceURI.toUtf8() + "\n";
    for (const QString &expression : expressions)
        commands += "xpath " + expression.toUtf8() + "\n";
    const auto result
        = testsupport::runProcess(QStringLiteral("xmllint"), { QStringLiteral("--shell"), path }, commands);
    QStringList answers;
    for (const QByteArray &line : result.out.split('\n')) {
        const qsizetype marker = line.indexOf("Object is a ");
        if (marker < 0)
            continue;
        const qsizetype colon = line.indexOf(" : ", marker);
        answers.append(colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 3)));
    }
    return answers;
}

// A coder standing on the root element of the document.
inline std::unique_ptr<MPXMLCoder> coderOf(const QByteArray &xml)
{
    return MPXMLCoder::createWithXMLData(xml);
}

// Reads the answer into the held resource, as a resolve does.
inline bool readInto(GBCloudPrintObject &object, const QByteArray &xml)
{
    auto coder = coderOf(xml);
    return coder && object.setupWithXMLCoder(*coder);
}

} // namespace cloudprinttest
