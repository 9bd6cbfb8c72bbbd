/*
 * Runs a private nginx with certificates, pages and redirects of its own, and reads back from its
 * access log what clients sent. Starting makes the folder and files once, then an in-process
 * upload sink, then the config and the process, because the config needs the sink's port. Uploads
 * go to nginx, which saves the body to a file and passes the sink only its name; the sink answers
 * with size, digest and headers as JSON. The log format in the config and the parser of requests
 * share their key names. The page texts are computed, so tests and server agree on every byte.
 */
#include "NginxServer.h"

#include "ListeningSockets.h"
#include "MailTestPeers.h"
#include "TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <unistd.h>

namespace testsupport {

namespace {

const QString NginxProgram = QStringLiteral("/usr/sbin/nginx");

// Each "{dir}" in the arguments becomes the folder, so the callers' lists stay free of paths. On
// failure the error text goes to why if one was given; on success why is left alone.
bool nginxOpenssl(const QString &folder, const QStringList &arguments, QString *why)
{
    QStringList inFolder;
    for (QString argument : arguments)
        inFolder.append(argument.replace(QStringLiteral("{dir}"), folder));
    const ProcessResult result = runProcess(QStringLiteral("openssl"), inFolder);
    if (!result.ok && why)
        *why = QStringLiteral("openssl %1: %2").arg(arguments.value(0), QString::fromUtf8(result.err));
    return result.ok;
}

// An authority and a certificate for each server block, with elliptic-curve keys (made in
// milliseconds).
bool makeCertificates(const QString &folder, QString *why)
{
    const QStringList ecKey { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
    // The authority comes first because both server certificates below are signed with its key.
    // They are valid for two days, enough for a folder made anew on each start.
    if (!nginxOpenssl(folder,
            QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ecKey
                + QStringList { QStringLiteral("-keyout"), QStringLiteral("{dir}/ca.key"), QStringLiteral("-out"),
                    QStringLiteral("{dir}/ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=Orvio Test Web Authority"), QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") },
            why))
        return false;
    // Each pair is a file stem and the names its certificate covers. config() uses the same stems
    // for ssl_certificate, so a new server block needs an entry in both lists. The origin covers
    // the loopback addresses of both families besides its host names.
    const QList<QPair<QString, QByteArray>> servers {
        { QStringLiteral("origin"),
            "DNS:origin.test,DNS:v6dead.test,DNS:v4dead.test,DNS:localhost,IP:127.0.0.1,IP:::1" },
        { QStringLiteral("other"), "DNS:other.test" },
    };
    for (const auto &[name, names] : servers) {
        const QString base = QStringLiteral("{dir}/") + name;
        // For each server the extension file is written first, then key and request, then the
        // signature that uses all of them. The chain stops at the first failure.
        if (!writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".ext"),
                "subjectAltName=" + names
                    + "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")
            || !nginxOpenssl(folder,
                QStringList { QStringLiteral("req") } + ecKey
                    + QStringList { QStringLiteral("-keyout"), base + QStringLiteral(".key"), QStringLiteral("-out"),
                        base + QStringLiteral(".csr"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=%1.test").arg(name) },
                why)
            || !nginxOpenssl(folder,
                { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), base + QStringLiteral(".csr"),
                    QStringLiteral("-CA"), QStringLiteral("{dir}/ca.pem"), QStringLiteral("-CAkey"),
                    QStringLiteral("{dir}/ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                    base + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), base + QStringLiteral(".ext") },
                why))
            return false;
    }
    return true;
}

// A key that is absent and a value logged as "-" both come out as a null string, so callers need
// to test for one case only.
QString jsonField(const QJsonObject &object, const char *name)
{
    const QString value = object.value(QLatin1String(name)).toString();
    // nginx logs a missing value as "-".
    return value == QLatin1String("-") ? QString() : value;
}

// The upload sink behind nginx: nginx keeps each request body in a file of its own and hands the
// sink the file's name, so what arrived is read from the disk whatever its size.
HttpResponse sinkAnswer(const HttpRequest &request, const QString &bodyFolder)
{
    const QString path = QString::fromUtf8(request.header("X-Body-File"));
    QJsonObject answer;
    // nginx turns each upload into a GET towards the sink, so the client's real method comes in a
    // header of its own.
    answer.insert(QStringLiteral("method"), QString::fromLatin1(request.header("X-Method")));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    qint64 bytes = 0;
    // Without a body the path is empty: the answer then reports 0 bytes and the digest of empty
    // input. cleanPath() resolves ".." before the comparison, so "body/../ca.key" becomes a path
    // outside the folder and is refused. The added slash keeps a sibling such as "body2" from
    // matching.
    if (!path.isEmpty()) {
        // Only files of nginx's own body folder are read.
        if (!QDir::cleanPath(path).startsWith(bodyFolder + QLatin1Char('/')))
            return LocalHttpServer::text(400, "the body file is not nginx's\n");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return LocalHttpServer::text(500, "the body file cannot be read\n");
        while (!file.atEnd()) {
            // Pieces of 1 MiB keep memory use level for large uploads. An empty piece before the
            // end means a read error, and the break keeps the loop from running on without end.
            const QByteArray piece = file.read(1 << 20);
            if (piece.isEmpty())
                break;
            bytes += piece.size();
            digest.addData(piece);
        }
    }
    answer.insert(QStringLiteral("bytes"), bytes);
    answer.insert(QStringLiteral("sha256"), QString::fromLatin1(digest.result().toHex()));
    answer.insert(QStringLiteral("authorization"), QString::fromUtf8(request.header("Authorization")));
    answer.insert(QStringLiteral("cookie"), QString::fromUtf8(request.header("Cookie")));
    answer.insert(QStringLiteral("contentType"), QString::fromUtf8(request.header("Content-Type")));
    answer.insert(QStringLiteral("host"), QString::fromUtf8(request.header("Host")));
    return LocalHttpServer::text(200, QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json");
}

} // namespace

NginxServer::NginxServer() = default;

NginxServer::~NginxServer()
{
    stop();
}

// Covers the two programs that start() needs at once. makeFiles() also needs python3 for packing
// and reports its lack through why.
bool NginxServer::available()
{
    return QFile::exists(NginxProgram) && haveProgram(QStringLiteral("openssl"));
}

QByteArray NginxServer::pageText()
{
    // Long enough to take several reads and chunks; every line different, so a piece lost or
    // repeated shows.
    QByteArray text;
    for (int line = 0; text.size() < 200 * 1024; ++line)
        text += "Line " + QByteArray::number(line) + " of the page: MARK " + QByteArray::number(line * 7919 % 1000)
            + "\n";
    return text;
}

// Mirrors the sub_filter in config(): both must replace the same word by the same text.
QByteArray NginxServer::chunkedPageText()
{
    QByteArray text = pageText();
    return text.replace("MARK", "seen");
}

QByteArray NginxServer::missingText()
{
    return "There is nothing here.\n";
}

// Usable once start() has chosen the folder and made the certificates.
QString NginxServer::authorityPath() const
{
    return m_folder + QStringLiteral("/ca.pem");
}

// The ports are known only after a start, and a new attempt can change them, so a URL has to be
// built afterwards. The path goes in last, so an escape such as "%20" in it is not taken for a
// place marker. An IPv6 address must come in brackets.
QUrl NginxServer::url(const QString &host, const QString &pathAndQuery, bool secure) const
{
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"), host)
                    .arg(secure ? m_httpsPort : m_httpPort)
                    .arg(pathAndQuery));
}

bool NginxServer::makeFiles(QString *why)
{
    const QString d = m_folder + QLatin1Char('/');
    if (!makeCertificates(m_folder, why))
        return false;
    // Loaded from the file that authorityPath() names, so the object and the path stand for the
    // same authority.
    m_authority = QSslCertificate(readFile(d + QStringLiteral("ca.pem")));
    // The password goes in through standard input, followed by the line feed that ends it. The
    // apr1 form is one that nginx's basic authentication understands.
    const ProcessResult hash = runProcess(QStringLiteral("openssl"),
        { QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("-stdin") }, password().toUtf8() + '\n');
    if (!hash.ok || m_authority.isNull()) {
        if (why)
            *why = QStringLiteral("openssl passwd failed");
        return false;
    }
    const QByteArray page = pageText();
    // Packed once, so the .gz file and the plain page hold the same text. An empty result is taken
    // as a failure to pack.
    const QByteArray packed = gzipped(page);
    if (packed.isEmpty()) {
        if (why)
            *why = QStringLiteral("python3 is needed to pack the page");
        return false;
    }
    // These are the temporary folders that config() names; "body" is also the only one
    // sinkAnswer() reads from.
    for (const char *folder : { "body", "proxy", "fastcgi", "uwsgi", "scgi" })
        QDir().mkpath(d + QLatin1String(folder));
    return writeFile(d + QStringLiteral("htpasswd"), user().toUtf8() + ':' + hash.out.trimmed() + '\n')
        && writeFile(d + QStringLiteral("www/page.txt"), page)
        && writeFile(d + QStringLiteral("www/packed/page.txt"), page)
        && writeFile(d + QStringLiteral("www/packed/page.txt.gz"), packed);
}

// Uses the folder, both ports and the sink's port, so these must be set first. startOnce() builds
// the text anew for each attempt because the ports change.
QByteArray NginxServer::config() const
{
    const QString d = m_folder;
    QString c;
    // As root the workers would become "nobody" and could not read the private folder.
    if (::geteuid() == 0)
        c += QStringLiteral("user root;\n");
    // With the daemon mode off, the nginx master is the very process QProcess started, so its id
    // can be matched with the ports it holds.
    c += QStringLiteral("daemon off;\nworker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log info;\n"
                        "events { worker_connections 256; }\n")
             .arg(d);
    c += QStringLiteral("http {\n");
    c += QStringLiteral("  default_type text/plain;\n  types { text/plain txt; }\n  charset off;\n");
    // One JSON object per line and request. requests() looks the values up by these keys, so a
    // renamed key has to change in both places, or its field comes out empty.
    c += QStringLiteral("  log_format peers escape=json '{\"server\":\"$server_name\",\"scheme\":\"$scheme\","
                        "\"host\":\"$http_host\",\"sni\":\"$ssl_server_name\",\"method\":\"$request_method\","
                        "\"target\":\"$request_uri\",\"protocol\":\"$server_protocol\",\"status\":\"$status\","
                        "\"authorization\":\"$http_authorization\",\"via\":\"$http_via\","
                        "\"encoding\":\"$sent_http_content_encoding\","
                        "\"transfer\":\"$sent_http_transfer_encoding\"}';\n");
    c += QStringLiteral("  access_log %1/access.log peers;\n").arg(d);
    c += QStringLiteral("  client_body_temp_path %1/body;\n  proxy_temp_path %1/proxy;\n"
                        "  fastcgi_temp_path %1/fastcgi;\n  uwsgi_temp_path %1/uwsgi;\n  scgi_temp_path %1/scgi;\n")
             .arg(d);
    // 0 lifts nginx's limit on body size, so large uploads reach the sink.
    c += QStringLiteral("  client_max_body_size 0;\n");
    c += QStringLiteral("  ssl_protocols TLSv1.2 TLSv1.3;\n");
    const QList<QPair<QString, QString>> blocks {
        { QStringLiteral("origin.test"), QStringLiteral("origin") },
        { QStringLiteral("other.test"), QStringLiteral("other") },
    };
    for (const auto &[name, certificate] : blocks) {
        // The origin block is the default on each address: a request for a name that no block
        // lists, such as v6dead.test, is answered there. Both blocks share the two ports and are
        // told apart by name.
        const bool first = certificate == QLatin1String("origin");
        const QString flag = first ? QStringLiteral(" default_server") : QString();
        c += QStringLiteral("  server {\n    server_name %1;\n").arg(name);
        c += QStringLiteral("    listen 127.0.0.1:%1%2;\n    listen [::1]:%1%2;\n").arg(m_httpPort).arg(flag);
        c += QStringLiteral("    listen 127.0.0.1:%1 ssl http2%2;\n    listen [::1]:%1 ssl http2%2;\n")
                 .arg(m_httpsPort)
                 .arg(flag);
        c += QStringLiteral("    ssl_certificate %1/%2.pem;\n    ssl_certificate_key %1/%2.key;\n").arg(d, certificate);
        c += QStringLiteral("    root %1/www;\n").arg(d);
        c += QStringLiteral("    location = /page.txt { }\n");
        // Sends the stored page.txt.gz to clients that accept gzip and the plain file to others.
        // The /gzip/ location below packs while sending instead.
        c += QStringLiteral("    location /packed/ { gzip_static on; }\n");
        c += QStringLiteral(
            "    location /gzip/ { alias %1/www/; gzip on; gzip_types text/plain; gzip_min_length 1; }\n")
                 .arg(d);
        // The filter changes the body on its way out, so nginx drops the Content-Length, and an
        // HTTP/1.1 response goes out in chunks.
        c += QStringLiteral("    location /chunked/ { alias %1/www/; sub_filter_types text/plain; sub_filter_once off;"
                            " sub_filter 'MARK' 'seen'; }\n")
                 .arg(d);
        c += QStringLiteral("    location = /whoami { return 200 \"%1\\n\"; }\n").arg(name);
        c += QStringLiteral("    location = /missing { return 404 \"%1\"; }\n")
                 .arg(QString::fromUtf8(missingText()).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
        c += QStringLiteral("    location /private/ { alias %1/www/; auth_basic \"%2\"; auth_basic_user_file "
                            "%1/htpasswd; }\n")
                 .arg(d, realm());
        // The target carries the code, such as /sink/after-307, so the sink's answer and the
        // access log show which redirect was followed and with which method and body.
        for (const char *code : { "301", "302", "303", "307", "308" })
            c += QStringLiteral("    location = /redirect/%1 { return %1 /sink/after-%1; }\n").arg(QLatin1String(code));
        // The chain mixes codes: 307 and 308 keep method and body, then 303 turns the request into
        // a GET, so a POST that follows it arrives at the sink as a GET. /loop points to itself,
        // so a client has to stop by its own limit.
        c += QStringLiteral("    location = /chain/1 { return 307 /chain/2; }\n"
                            "    location = /chain/2 { return 308 /chain/3; }\n"
                            "    location = /chain/3 { return 303 /sink/chain; }\n"
                            "    location = /loop { return 302 /loop; }\n");
        // These change the host, the scheme or both. /to-http asked over https is a step down to
        // plain http, and /to-https asked over http a step up.
        c += QStringLiteral("    location = /to-other { return 302 http://other.test:%1/sink/other; }\n"
                            "    location = /to-http { return 302 http://origin.test:%1/sink/insecure; }\n"
                            "    location = /to-https { return 302 https://origin.test:%2/sink/secure; }\n")
                 .arg(m_httpPort)
                 .arg(m_httpsPort);
        // The body is kept in a file for the sink to read; only its name goes upstream.
        c += QStringLiteral("    location /sink/ {\n      client_body_in_file_only clean;\n"
                            "      proxy_pass_request_body off;\n      proxy_set_header Content-Length \"\";\n"
                            "      proxy_set_header Transfer-Encoding \"\";\n"
                            "      proxy_set_header X-Body-File $request_body_file;\n"
                            "      proxy_set_header X-Method $request_method;\n      proxy_method GET;\n"
                            "      proxy_set_header Host $http_host;\n"
                            "      proxy_pass http://127.0.0.1:%1;\n    }\n")
                 .arg(m_sink ? m_sink->port() : 0);
        c += QStringLiteral("  }\n");
    }
    c += QStringLiteral("}\n");
    return c.toUtf8();
}

bool NginxServer::start(QString *why)
{
    if (!available()) {
        if (why)
            *why = QStringLiteral("nginx or openssl is not installed");
        return false;
    }
    m_folder = freshFolder(QStringLiteral("nginx"));
    // Certificates and pages are made once and serve all attempts below; only the config depends
    // on the ports.
    if (!makeFiles(why))
        return false;
    const QString bodyFolder = m_folder + QStringLiteral("/body");
    m_sink = std::make_unique<LocalHttpServer>();
    // The folder is captured by value, because the sink goes on answering after start() has
    // returned.
    m_sink->setFallback([bodyFolder](const HttpRequest &request) { return sinkAnswer(request, bodyFolder); });
    if (!m_sink->isListening()) {
        if (why)
            *why = QStringLiteral("the upload sink is not listening");
        return false;
    }
    // A port chosen free can be taken by another server before nginx binds it: try again with new ones.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool portTaken = false;
        if (startOnce(why, &portTaken))
            return true;
        // The same QProcess is used again and cannot be started while it still runs, so a failed
        // attempt is stopped first. Another attempt follows only when a port was taken; other
        // causes would most likely repeat.
        stopProcess(m_process);
        if (!portTaken)
            return false;
    }
    return false;
}

bool NginxServer::startOnce(QString *why, bool *portTaken)
{
    const QList<quint16> ports = distinctFreeMailLoopbackPorts(2);
    if (ports.size() != 2) {
        if (why)
            *why = QStringLiteral("no free loopback ports");
        return false;
    }
    m_httpPort = ports.at(0);
    m_httpsPort = ports.at(1);
    const QString configPath = m_folder + QStringLiteral("/nginx.conf");
    writeFile(configPath, config());
    // Removed before each attempt: an "Address already in use" left by the last one would
    // otherwise be read as the result of this one.
    QFile::remove(m_folder + QStringLiteral("/error.log"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(m_process);
    m_process.start(NginxProgram,
        { QStringLiteral("-p"), m_folder + QLatin1Char('/'), QStringLiteral("-c"), configPath, QStringLiteral("-e"),
            m_folder + QStringLiteral("/error.log") });
    if (!m_process.waitForStarted(10000)) {
        if (why)
            *why = QStringLiteral("nginx did not start");
        return false;
    }
    // Up once nginx itself holds both ports: an answer there could come from another server.
    bool taken = false;
    // The wait ends early in three cases: nginx has ended, another process holds one of the ports,
    // or nginx holds both.
    waitUntil(
        [&] {
            if (m_process.state() != QProcess::Running)
                return true;
            const LoopbackPortOwner http = loopbackPortOwner(m_process.processId(), m_httpPort);
            const LoopbackPortOwner https = loopbackPortOwner(m_process.processId(), m_httpsPort);
            taken = http == LoopbackPortOwner::Other || https == LoopbackPortOwner::Other;
            return taken || (http == LoopbackPortOwner::Process && https == LoopbackPortOwner::Process);
        },
        15000);
    // The end of the wait does not tell which case it was, and it may have run out of time, so the
    // state and the owner of the http port are checked again.
    if (m_process.state() == QProcess::Running && !taken
        && loopbackPortOwner(m_process.processId(), m_httpPort) == LoopbackPortOwner::Process)
        return true;
    const QString log = errorLog() + QString::fromUtf8(m_process.readAll());
    *portTaken = taken || log.contains(QStringLiteral("Address already in use"));
    // The last 600 characters are kept, since the message that explains the end of the process
    // stands near the end of the log.
    if (why)
        *why = QStringLiteral("nginx is not listening: ") + log.right(600);
    return false;
}

// The folder and its logs stay, so requests() and errorLog() still work after a stop.
void NginxServer::stop()
{
    stopProcess(m_process);
}

QString NginxServer::errorLog() const
{
    return QString::fromUtf8(readFile(m_folder + QStringLiteral("/error.log")));
}

// Reads and parses the whole log on each call, so the list starts at the first request since
// start(). nginx writes an entry when it finishes the request, so one may show up slightly after
// the client has its response.
QList<NginxRequest> NginxServer::requests() const
{
    QList<NginxRequest> requests;
    const QList<QByteArray> lines = readFile(m_folder + QStringLiteral("/access.log")).split('\n');
    for (const QByteArray &line : lines) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // Skips what is not a complete JSON object, such as the empty piece after the last line
        // feed or a line still being written.
        if (entry.isEmpty())
            continue;
        NginxRequest request;
        request.server = jsonField(entry, "server");
        request.scheme = jsonField(entry, "scheme");
        request.host = jsonField(entry, "host");
        request.serverNameIndication = jsonField(entry, "sni");
        request.method = jsonField(entry, "method");
        request.target = jsonField(entry, "target");
        request.protocol = jsonField(entry, "protocol");
        // The status is logged as a string; a missing one becomes 0.
        request.status = jsonField(entry, "status").toInt();
        request.authorization = jsonField(entry, "authorization");
        request.via = jsonField(entry, "via");
        request.contentEncoding = jsonField(entry, "encoding");
        request.transferEncoding = jsonField(entry, "transfer");
        requests.append(request);
    }
    return requests;
}

} // namespace testsupport
