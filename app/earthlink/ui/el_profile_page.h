#pragma once

// "My profile" of EarthLink management: the panel screens' language, the signed-in EarthLink account
// (user name, affiliate, hierarchy, plans) and the link to the Orvex PRO account with its unlink.

#include "app/base/json.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace orvex {

class EarthlinkClient;

class EarthlinkProfilePage final : public PageFrame
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<QString()> username;
        std::function<int()> plansCount;
        // Calls back when the session's user name or plans change, while `owner` lives.
        std::function<void(QObject* owner, std::function<void()>)> watch;
        std::function<std::shared_ptr<EarthlinkClient>()> client;
        std::function<QCoro::Task<>()> refreshSystems;
        std::function<QCoro::Task<>()> refreshSession;
        // Confirms and unlinks; true when the account was unlinked.
        std::function<QCoro::Task<bool>(QWidget* context, QString account)> unlink;
        std::function<void(const QString& code)> setLanguage;
        std::function<QString()> language;
    };

    explicit EarthlinkProfilePage(Hooks hooks, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> refreshAll();
    const std::optional<JsonObject>& affiliate() const { return m_affiliate; }

private:
    void render();
    QCoro::Task<> unlinkAccount();

    Hooks m_hooks;
    QString m_lang;
    QScrollArea* m_scroll;
    std::optional<JsonObject> m_affiliate;
};

} // namespace orvex
