#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

// One part of the application the parental lock can close. Only the requirement is stored; the
// acceptance lives as long as the object and is set and cleared by whoever asked for the PIN.
class KRRestrictionArea : public QObject, public platform::Coding
{
    Q_OBJECT
    Q_PROPERTY(bool passcodeRequired READ isPasscodeRequired WRITE setPasscodeRequired NOTIFY passcodeRequiredChanged)
    Q_PROPERTY(bool passcodeAccepted READ isPasscodeAccepted WRITE setPasscodeAccepted NOTIFY passcodeAcceptedChanged)

public:
    static const QString webAreaName;

    KRRestrictionArea(QString name, QString humanReadableName);

    QString name() const { return m_name; }
    QString humanReadableName() const { return m_humanReadableName; }

    bool isPasscodeRequired() const { return m_passcodeRequired; }
    // Tells only real changes.
    void setPasscodeRequired(bool required);
    bool isPasscodeAccepted() const { return m_passcodeAccepted; }
    void setPasscodeAccepted(bool accepted);

    QString archiveClassName() const override { return QStringLiteral("KRRestrictionArea"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    // Null for an area without a name.
    static std::shared_ptr<KRRestrictionArea> decode(platform::KeyedUnarchiver &coder);

signals:
    void passcodeRequiredChanged(bool required);
    void passcodeAcceptedChanged(bool accepted);

private:
    QString m_name;
    QString m_humanReadableName;
    bool m_passcodeRequired = false;
    bool m_passcodeAccepted = false;
};
