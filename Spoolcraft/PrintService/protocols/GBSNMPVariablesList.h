#pragma once

#include "GBSNMPVariable.h"

#include <QtCore/QList>

// The variable-binding list of a PDU, in order.
class GBSNMPVariablesList
{
public:
    GBSNMPVariablesList() = default;
    explicit GBSNMPVariablesList(const QList<GBSNMPVariablePtr> &variables);
    static std::shared_ptr<GBSNMPVariablesList> variablesList() { return std::make_shared<GBSNMPVariablesList>(); }
    // Null when the list is not a SEQUENCE that fits the data; bindings that do not decode are
    // left out and the others kept.
    static std::shared_ptr<GBSNMPVariablesList> variablesListWithDecoder(GBSNMPDecoder &decoder);

    const QList<GBSNMPVariablePtr> &variables() const { return m_variables; }
    void addVariable(const GBSNMPVariablePtr &variable);

    // The bindings that can be written, as a SEQUENCE; empty when none can.
    QByteArray encode() const;

    auto begin() const { return m_variables.begin(); }
    auto end() const { return m_variables.end(); }

private:
    QList<GBSNMPVariablePtr> m_variables;
};
