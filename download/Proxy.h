#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <functional>

// The proxy settings of the environment, where a Linux desktop and a school's set-up put
// them: http_proxy for http addresses, https_proxy (or HTTPS_PROXY; else http_proxy) for
// https ones, each "[scheme://][user:password@]host[:port]" (socks5:// for a SOCKS proxy, port
// 1080 when none is given). no_proxy (or NO_PROXY) lists what is reached directly, separated
// by commas: "*" for everything, a host or address, or a domain (".example.org" and
// "example.org" both cover its subdomains), each optionally with ":port". Without a proxy in
// the environment, Qt's own system configuration decides.
//
// HTTP_PROXY in capitals is not read: a web server hands a client's "Proxy:" header to its
// programs under that name.
class EnvironmentProxyFactory final : public QNetworkProxyFactory {
public:
    using Environment = std::function<QByteArray(const char* name)>;

    // Reads the process environment at each query.
    EnvironmentProxyFactory();
    explicit EnvironmentProxyFactory(Environment environment);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

private:
    Environment environment_;
};

// True when no_proxy's list names the host (and port) as one reached directly.
bool bypassesProxy(const QByteArray& noProxy, const QString& host, int port);

// The proxy a setting such as "http://user:secret@proxy:3128" names; NoProxy for an empty or
// unreadable setting.
QNetworkProxy proxyFromSetting(const QByteArray& setting);
