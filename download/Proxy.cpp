#include "download/Proxy.h"

#include <QUrl>
#include <utility>

namespace {

constexpr quint16 DefaultProxyPort = 1080;

QByteArray firstSet(const EnvironmentProxyFactory::Environment& environment,
                    std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QByteArray value = environment(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// "name", "name:port" or "[v6 address]:port" of a no_proxy entry; -1 for no port.
std::pair<QString, int> entryHostAndPort(const QString& entry) {
    if (entry.startsWith(u'[')) {
        const qsizetype close = entry.indexOf(u']');
        if (close < 0)
            return {entry, -1};
        const QString rest = entry.mid(close + 1);
        bool number = false;
        const int port = rest.startsWith(u':') ? rest.mid(1).toInt(&number) : -1;
        return {entry.mid(1, close - 1), number ? port : -1};
    }
    // More than one colon: a bare IPv6 address without a port.
    if (entry.count(u':') != 1)
        return {entry, -1};
    const qsizetype colon = entry.indexOf(u':');
    bool number = false;
    const int port = entry.mid(colon + 1).toInt(&number);
    return {entry.left(colon), number ? port : -1};
}

} // namespace

bool bypassesProxy(const QByteArray& noProxy, const QString& host, int port) {
    const QString wanted = host.toLower();
    for (const QByteArray& part : noProxy.split(',')) {
        const QString entry = QString::fromLatin1(part.trimmed()).toLower();
        if (entry.isEmpty())
            continue;
        if (entry == u'*')
            return true;
        auto [name, entryPort] = entryHostAndPort(entry);
        if (entryPort >= 0 && entryPort != port)
            continue;
        if (name.startsWith(u'.'))
            name.remove(0, 1);
        if (name.isEmpty())
            continue;
        if (wanted == name || wanted.endsWith(u'.' + name))
            return true;
    }
    return false;
}

QNetworkProxy proxyFromSetting(const QByteArray& setting) {
    QString text = QString::fromLatin1(setting.trimmed());
    if (text.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString scheme = url.scheme().toLower();
    const bool socks = scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h");
    QNetworkProxy proxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, url.host(),
                        static_cast<quint16>(url.port(DefaultProxyPort)));
    proxy.setUser(url.userName(QUrl::FullyDecoded));
    proxy.setPassword(url.password(QUrl::FullyDecoded));
    return proxy;
}

EnvironmentProxyFactory::EnvironmentProxyFactory()
    : EnvironmentProxyFactory([](const char* name) { return qgetenv(name); }) {}

EnvironmentProxyFactory::EnvironmentProxyFactory(Environment environment)
    : environment_(std::move(environment)) {}

QList<QNetworkProxy> EnvironmentProxyFactory::queryProxy(const QNetworkProxyQuery& query) {
    const QString scheme = query.protocolTag().toLower();
    QByteArray setting;
    if (scheme == QLatin1String("https"))
        setting = firstSet(environment_, {"https_proxy", "HTTPS_PROXY", "http_proxy"});
    else if (scheme == QLatin1String("http"))
        setting = firstSet(environment_, {"http_proxy"});
    if (setting.isEmpty())
        return systemProxyForQuery(query);
    const QByteArray noProxy = firstSet(environment_, {"no_proxy", "NO_PROXY"});
    if (bypassesProxy(noProxy, query.peerHostName(), query.peerPort()))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return {proxyFromSetting(setting)};
}
