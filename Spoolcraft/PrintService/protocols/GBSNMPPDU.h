#pragma once

#include "GBSNMPVariablesList.h"

// A protocol data unit: the command tag, request ID, error status and index, and the bindings.
class GBSNMPPDU
{
public:
    explicit GBSNMPPDU(qint64 command);
    GBSNMPPDU(qint64 command, qint64 requestID, qint64 errorStatus, qint64 errorIndex,
        std::shared_ptr<GBSNMPVariablesList> variablesList);
    static std::shared_ptr<GBSNMPPDU> PDUWithCommand(qint64 command) { return std::make_shared<GBSNMPPDU>(command); }
    // Null unless the PDU is a constructed element of the context class holding three INTEGERs and,
    // when anything follows them, a binding list.
    static std::shared_ptr<GBSNMPPDU> PDUWithDecoder(GBSNMPDecoder &decoder);

    qint64 command() const { return m_command; }
    qint64 requestID() const { return m_requestID; }
    void setRequestID(qint64 requestID) { m_requestID = requestID; }
    qint64 errorStatus() const { return m_errorStatus; }
    qint64 errorIndex() const { return m_errorIndex; }
    // Created empty on first use.
    std::shared_ptr<GBSNMPVariablesList> variablesList();

    // A PDU without bindings that can be written has no binding list element at all.
    QByteArray encode() const;

private:
    qint64 m_command;
    qint64 m_requestID = 0;
    qint64 m_errorStatus = 0;
    qint64 m_errorIndex = 0;
    std::shared_ptr<GBSNMPVariablesList> m_variablesList;
};
