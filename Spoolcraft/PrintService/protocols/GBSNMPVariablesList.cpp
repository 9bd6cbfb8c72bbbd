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
    if (!decoder.decodeHeaderAndGetType(&tag, &length) || !(tag & GBSNMPTag::Sequence))
        return nullptr;
    // Variables until the list's length is used up (or the data is); a list that claims more
    // than is left gives at most its first variable. Broken variables are dropped.
    auto list = variablesList();
    if (length > decoder.bytesLeft()) {
        list->addVariable(GBSNMPVariable::variableWithDecoder(decoder));
        return list;
    }
    const int start = decoder.currentData();
    do {
        const int before = decoder.currentData();
        list->addVariable(GBSNMPVariable::variableWithDecoder(decoder));
        if (decoder.currentData() == before)
            break;
    } while (decoder.currentData() - start < length && decoder.bytesLeft() > 0);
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
