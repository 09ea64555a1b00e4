/*
 * Exchanges the reseller's session token for a chat token and builds the chat page's address from
 * it. fetchChatToken reports each failure it finds as an EarthlinkError: status 0 when the
 * transport failed, else the answer's HTTP status.
 */
#include "app/earthlink/el_chat.h"

#include "app/base/json_read.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_texts.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<QString> fetchChatToken(std::shared_ptr<EarthlinkClient> client)
{
    ElRequest request;
    request.method = "POST";
    request.path = u"chat/token"_s;
    request.body = ElRequest::Body::form;
    request.setHeader("Authorization", "Bearer " + client->token().toUtf8());
    auto exchanging = client->exchange(std::move(request));
    const EarthlinkClient::Exchange out = co_await exchanging;
    if (const auto* failure = std::get_if<TransportError>(&out.result))
        throw EarthlinkError(earthlinkTransportMessage(*failure, client->language()), 0);
    const HttpResponse& response = std::get<HttpResponse>(out.result);
    // The hook is told of the ended session first; the method then goes on, and an answer without
    // a usable token still throws below.
    if (response.status == 401 && client->onSessionEnded)
        client->onSessionEnded();
    if (const JsonObject* body = response.object()) {
        const JsonValue* token = member(*body, "access_token");
        if (token && token->is_string() && !token->get_string().empty())
            co_return textOf(token);
    }
    throw EarthlinkError(arOrEn(u"تعذّر فتح المحادثة."_s, u"Could not open the chat."_s), response.status);
}

QString earthlinkChatAddress(const QString& host, const QString& token)
{
    QString base = host.trimmed();
    if (!base.contains(u"://"_s))
        base = u"https://"_s + base;
    // Trailing slashes go before "/chat/" is added, so "host/" and "host" give the same address.
    while (base.endsWith(u'/'))
        base.chop(1);
    base += u"/chat/"_s;
    if (token.isEmpty())
        return base;
    // A query component: every reserved character encoded, a space as "+".
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(token, QByteArray(" ")));
    // A real "+" is already "%2B" here, so the two cannot be confused: "a b+c" becomes "a+b%2Bc".
    encoded.replace(u' ', u'+');
    return base + u"?token="_s + encoded;
}

} // namespace orvex
