#include "GBSNMPVariablesList.h"

#include "GBSNMPDecoder.h"
#include "GBSNMPEncoder.h"

GBSNMPVariablesList::GBSNMPVariablesList(const QList<GBSNMPVariablePtr> &variables)
{
    for (const auto &variable : variables)
        addVariable(variable);
}

void GBSNMPVariablesList::addVariable(const GBSNMPVariablePtr &variable)
{
    if (variable)
        m_variables.append(variable);
}

std::shared_ptr<GBSNMPVariablesList> GBSNMPVariablesList::variablesListWithDecoder(GBSNMPDecoder &decoder)
{
    quint8 tag = 0;
    int length = 0;
    if (!decoder.decodeHeaderAndGetType(&tag, &length) || tag != GBSNMPTag::Sequence)
        return nullptr;
    const auto content = decoder.read(length);
    if (!content)
        return nullptr;
    auto list = variablesList();
    GBSNMPDecoder inner(*content);
    while (inner.bytesLeft() > 0) {
        const int before = inner.currentData();
        list->addVariable(GBSNMPVariable::variableWithDecoder(inner));
        if (inner.currentData() == before)
            break;
    }
    return list;
}

QByteArray GBSNMPVariablesList::encode() const
{
    QByteArray bindings;
    for (const auto &variable : m_variables)
        bindings.append(variable->encode());
    if (bindings.isEmpty())
        return {};
    GBSNMPEncoder encoder;
    if (!encoder.appendData(bindings, GBSNMPTag::Sequence))
        return {};
    return encoder.data();
}
