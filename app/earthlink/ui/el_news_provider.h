/*
 * Connects the count of unseen news to the application's store and to the EarthLink session. The
 * provider builds the counter with a way to get the client and a mark kept in the store, then
 * passes it each change of token, starting with the current one.
 */
#pragma once

#include "app/base/detach.h"
#include "app/earthlink/el_news.h"
#include "app/earthlink/el_session_part.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"

namespace orvex {

// The mark of the newest announcement shown, in the preferences store.
inline ElNewsMarkStore elNewsMarkOf(AppController& controller)
{
    // Both functions may outlive the controller: reading then gives no mark, and writing does
    // nothing.
    QPointer<AppController> guard(&controller);
    ElNewsMarkStore mark;
    mark.read = [guard]() -> std::optional<QString> {
        if (!guard)
            return std::nullopt;
        return guard->store().text(QString::fromLatin1(kElNewsSeenKey));
    };
    mark.write = [guard](const QString& value) {
        if (guard)
            guard->store().setText(QString::fromLatin1(kElNewsSeenKey), value);
    };
    return mark;
}

// The count of EarthLink news newer than the mark, for the shell's menu; counted again whenever the
// EarthLink session's token changes.
inline const Provider<ElNewsUnseen> elNewsUnseenProvider{
    "elNewsUnseenProvider", [](ProviderScope& scope) {
        AppController& controller = scope.read(appStateProvider);
        QPointer<EarthlinkSessionPart> part(controller.registry().part<EarthlinkSessionPart>());
        auto unseen = std::make_shared<ElNewsUnseen>(
            [part]() -> std::shared_ptr<EarthlinkClient> { return part ? part->session().client() : nullptr; },
            elNewsMarkOf(controller));
        // A plain pointer, because a shared one held by the connection would keep the counter
        // alive as long as the session part. The counter is also the connection's context, so its
        // destruction ends the connection.
        ElNewsUnseen* raw = unseen.get();
        if (part) {
            const auto follow = [raw](const QString& token) {
                // An empty token is still passed on to tokenChanged but starts no recount.
                const bool fresh = !token.isEmpty();
                raw->tokenChanged(token);
                if (fresh)
                    detach(raw->recount());
            };
            QObject::connect(part, &EarthlinkSessionPart::changed, raw,
                [follow](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
                    // The signal reports other changes of the session state too; those with the
                    // same token are ignored.
                    if (previous.token != next.token)
                        follow(next.token);
                });
            // The signal tells only of later changes, so a token that is already there is handled
            // here.
            follow(part->state().token);
        }
        return unseen;
    }};

} // namespace orvex
