#include "download/Proxy.h"

#include "download/UrlLetoltes.h"
#include "support/HttpTestServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A proxy on 127.0.0.1 that records each request line and answers a GET itself with a body
// of its own; a CONNECT (the tunnel of an https address) is refused.
class RecordingProxy : public QObject {
public:
    static constexpr const char* Body = "through the proxy";

    RecordingProxy() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QByteArray setting() const { return "http://127.0.0.1:" + QByteArray::number(port()); }
    quint16 port() const { return server_.serverPort(); }

    std::vector<std::string> requests;

private:
    void answer(QTcpSocket* socket) {
        QByteArray& head = heads_[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n"))
            return;
        const QByteArray line = head.left(head.indexOf("\r\n"));
        requests.push_back(line.toStdString());
        if (line.startsWith("CONNECT ")) {
            socket->write(
                "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(qstrlen(Body)) + "\r\nConnection: close\r\n\r\n" +
                          Body);
        }
        socket->disconnectFromHost();
        heads_.erase(socket);
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> heads_;
};

// Sets the proxy variables for one test and puts the old ones back.
class ProxyEnvironment {
public:
    ProxyEnvironment(std::map<const char*, QByteArray> values) {
        for (const char* name : Names) {
            saved_[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
            qunsetenv(name);
        }
        for (const auto& [name, value] : values)
            qputenv(name, value);
    }
    ~ProxyEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    static constexpr const char* Names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy",
                                            "NO_PROXY",   "all_proxy",   "HTTP_PROXY"};
    std::map<const char*, std::optional<QByteArray>> saved_;
};

DownloadResult fetch(const QString& address, QByteArray& body) {
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    DownloadSettings settings;
    settings.IdleTimeoutMs = 5000;
    return downloadTo(address, buffer, settings);
}

} // namespace

// Downloads take the proxy the environment names, and leave it out for what no_proxy lists.
TEST(DownloadProxy, EnvironmentVariablesChooseTheProxy) {
    RecordingProxy proxy;
    HttpTestServer server;
    server.serve(QStringLiteral("/teszt.ask"), HttpTestServer::ok("direct"));
    const QString local = server.url(QStringLiteral("/teszt.ask"));
    struct Row {
        const char* name;
        std::map<const char*, QByteArray> environment;
        QString address;
        std::vector<std::string> proxySees;
        bool ok;
        QByteArray body;
    };
    const QByteArray through = proxy.setting();
    const std::vector<Row> rows = {
        {"http_proxy",
         {{"http_proxy", through}},
         QStringLiteral("http://tesztek.invalid/a.ask"),
         {"GET http://tesztek.invalid/a.ask HTTP/1.1"},
         true,
         RecordingProxy::Body},
        {"https_proxy tunnels",
         {{"https_proxy", through}},
         QStringLiteral("https://tesztek.invalid/a.ask"),
         {"CONNECT tesztek.invalid:443 HTTP/1.1"},
         false,
         {}},
        {"HTTPS_PROXY in capitals",
         {{"HTTPS_PROXY", through}},
         QStringLiteral("https://tesztek.invalid/a.ask"),
         {"CONNECT tesztek.invalid:443 HTTP/1.1"},
         false,
         {}},
        {"https falls back to http_proxy",
         {{"http_proxy", through}},
         QStringLiteral("https://tesztek.invalid/a.ask"),
         {"CONNECT tesztek.invalid:443 HTTP/1.1"},
         false,
         {}},
        {"no_proxy address",
         {{"http_proxy", through}, {"no_proxy", "localhost, 127.0.0.1"}},
         local,
         {},
         true,
         "direct"},
        {"NO_PROXY in capitals",
         {{"http_proxy", through}, {"NO_PROXY", "127.0.0.1"}},
         local,
         {},
         true,
         "direct"},
        {"no_proxy for another host",
         {{"http_proxy", through}, {"no_proxy", "example.org"}},
         QStringLiteral("http://tesztek.invalid/a.ask"),
         {"GET http://tesztek.invalid/a.ask HTTP/1.1"},
         true,
         RecordingProxy::Body},
        {"no proxy set", {}, local, {}, true, "direct"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProxyEnvironment environment(row.environment);
        proxy.requests.clear();
        QByteArray body;
        const DownloadResult result = fetch(row.address, body);
        EXPECT_EQ(result.Ok, row.ok) << result.Reason.toStdString();
        EXPECT_EQ(body, row.body);
        EXPECT_EQ(proxy.requests, row.proxySees);
    }
}

TEST(DownloadProxy, NoProxyEntries) {
    struct Row {
        const char* noProxy;
        const char* host;
        int port;
        bool direct;
    };
    const Row rows[] = {
        {"", "vemba.hu", 80, false},
        {"*", "vemba.hu", 80, true},
        {"vemba.hu", "vemba.hu", 80, true},
        {"vemba.hu", "www.vemba.hu", 443, true},
        {".vemba.hu", "www.vemba.hu", 80, true},
        {".vemba.hu", "vemba.hu", 80, true},
        {"vemba.hu", "notvemba.hu", 80, false},
        {"VEMBA.HU", "Vemba.hu", 80, true},
        {"a.org, vemba.hu:8080", "vemba.hu", 8080, true},
        {"vemba.hu:8080", "vemba.hu", 80, false},
        {"10.0.0.1", "10.0.0.1", 80, true},
        {"[::1]:80", "::1", 80, true},
        {"::1", "::1", 80, true},
        {" , ,", "vemba.hu", 80, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(bypassesProxy(row.noProxy, QString::fromLatin1(row.host), row.port), row.direct)
            << row.noProxy << " / " << row.host << ":" << row.port;
    }
}

TEST(DownloadProxy, SettingsName) {
    struct Row {
        const char* setting;
        QNetworkProxy::ProxyType type;
        const char* host;
        quint16 port;
        const char* user;
        const char* password;
    };
    const Row rows[] = {
        {"http://proxy.iskola.hu:3128", QNetworkProxy::HttpProxy, "proxy.iskola.hu", 3128, "", ""},
        {"proxy.iskola.hu:8080/", QNetworkProxy::HttpProxy, "proxy.iskola.hu", 8080, "", ""},
        {"http://proxy.iskola.hu", QNetworkProxy::HttpProxy, "proxy.iskola.hu", 1080, "", ""},
        {"http://tanar:j%40lsz%C3%B3@10.1.1.1:3128", QNetworkProxy::HttpProxy, "10.1.1.1", 3128,
         "tanar", "j@lsz\xc3\xb3"},
        {"socks5://127.0.0.1:9050", QNetworkProxy::Socks5Proxy, "127.0.0.1", 9050, "", ""},
        {"", QNetworkProxy::NoProxy, "", 0, "", ""},
        {"http://", QNetworkProxy::NoProxy, "", 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        const QNetworkProxy proxy = proxyFromSetting(row.setting);
        EXPECT_EQ(proxy.type(), row.type);
        if (row.type == QNetworkProxy::NoProxy)
            continue;
        EXPECT_EQ(proxy.hostName(), QString::fromLatin1(row.host));
        EXPECT_EQ(proxy.port(), row.port);
        EXPECT_EQ(proxy.user(), QString::fromUtf8(row.user));
        EXPECT_EQ(proxy.password(), QString::fromUtf8(row.password));
    }
}
