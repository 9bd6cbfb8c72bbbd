/*
 * Has openssl make a self-signed authority and a server certificate signed by it, loads the
 * results into Qt objects, and adds authorities to the process's default TLS configuration. A
 * failed step leaves the certificates null, which isValid() reports. Both ways of trusting read,
 * change and write back that one shared configuration, so nested scopes must end in reverse order.
 */
#include "TestCertificateAuthority.h"

#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtNetwork/QSslConfiguration>

namespace testsupport {

namespace {

// Each argument is copied because replace changes it in place. The arguments go to openssl as a
// list, without a shell, so a folder name with spaces needs no quoting.
bool runOpenssl(const QString &folder, const QStringList &arguments)
{
    QStringList withFolder;
    for (QString argument : arguments)
        withFolder.append(argument.replace(QStringLiteral("{dir}"), folder));
    return runProcess(QStringLiteral("openssl"), withFolder).ok;
}

} // namespace

const TestCertificateAuthority &TestCertificateAuthority::shared()
{
    // Made once, on the first call; a failed attempt is kept as well and not repeated.
    static const TestCertificateAuthority authority(QStringLiteral("Orvio Test Authority"));
    return authority;
}

TestCertificateAuthority::TestCertificateAuthority(const QString &commonName)
{
    if (!haveProgram(QStringLiteral("openssl")))
        return;
    const QString folder = freshFolder(QStringLiteral("test-ca"));
    // With -nodes the keys are written unencrypted, so openssl asks for no passphrase and QSslKey
    // needs none.
    const QStringList ecKey { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
    // Each step needs files of the ones before, so the chain stops at the first failure: ca.key
    // and ca.pem, then server.key and server.csr, then server.ext, and from these server.pem. The
    // address stands in subjectAltName because clients match the host against that.
    const bool made = runOpenssl(folder,
                          QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ecKey
                              + QStringList { QStringLiteral("-keyout"), QStringLiteral("{dir}/ca.key"),
                                  QStringLiteral("-out"), QStringLiteral("{dir}/ca.pem"), QStringLiteral("-days"),
                                  QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                                  QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                  QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") })
        && runOpenssl(folder,
            QStringList { QStringLiteral("req") } + ecKey
                + QStringList { QStringLiteral("-keyout"), QStringLiteral("{dir}/server.key"), QStringLiteral("-out"),
                    QStringLiteral("{dir}/server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1") })
        && writeFile(folder + QStringLiteral("/server.ext"),
            "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
            "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
        && runOpenssl(folder,
            { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("{dir}/server.csr"),
                QStringLiteral("-CA"), QStringLiteral("{dir}/ca.pem"), QStringLiteral("-CAkey"),
                QStringLiteral("{dir}/ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                QStringLiteral("{dir}/server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-extfile"), QStringLiteral("{dir}/server.ext") });
    if (made) {
        m_ca = QSslCertificate(readFile(folder + QStringLiteral("/ca.pem")));
        m_server = QSslCertificate(readFile(folder + QStringLiteral("/server.pem")));
        m_serverKey = QSslKey(readFile(folder + QStringLiteral("/server.key")), QSsl::Ec);
    }
    // Removed after a failure too; nothing later reads from the folder.
    QDir(folder).removeRecursively();
}

ScopedTrustedAuthority::ScopedTrustedAuthority(const TestCertificateAuthority &authority)
    : ScopedTrustedAuthority(authority.caCertificate())
{ }

ScopedTrustedAuthority::ScopedTrustedAuthority(const QSslCertificate &authority)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Taken before the authority is added, so the destructor can put back the list without it.
    m_previous = configuration.caCertificates();
    configuration.addCaCertificate(authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void trustForTheProcess(const QSslCertificate &authority)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // A null certificate, as a failed authority has, or one already in the list changes nothing.
    if (authority.isNull() || configuration.caCertificates().contains(authority))
        return;
    configuration.addCaCertificate(authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

ScopedTrustedAuthority::~ScopedTrustedAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the whole list, so authorities added during the scope go as well, including those
    // from trustForTheProcess. Other settings changed meanwhile stay, as the current configuration
    // is read afresh.
    configuration.setCaCertificates(m_previous);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace testsupport
