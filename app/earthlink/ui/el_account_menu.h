#pragma once

// The EarthLink account menu: the account at its top, then every EarthLink page that is not a tab,
// as the areas registered them for the EarthLink frame and as far as the user may use them (groups
// fold open in place), the way back to the choice of system and the version line.

#include "app/kit/area_registry.h"

#include <QAbstractButton>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class ProviderScope;
struct SessionUser;

// No user loaded: a manager with every right.
MenuAudience elMenuAudienceOf(const std::optional<SessionUser>& user);
// "1,234,567 IQD" (or "د.ع"); "—" while unknown.
QString elMenuBalanceText(const std::optional<double>& balance, const QString& language);
// "v1.2 (34)", "v1.2" without a build number, "" when the version is unknown.
QString elVersionLabel(const QString& version, const QString& build);

class EarthlinkAccountMenu final : public QWidget
{
    Q_OBJECT
public:
    // The key the sheet closes with to go back to the choice of system.
    static constexpr QLatin1StringView kChangeSystemKey{"change_system"};

    // `counts`: a red count beside the entries of those keys (the unseen news).
    EarthlinkAccountMenu(const QString& language, const QString& username, const std::optional<double>& balance,
        const QList<MenuEntry>& entries, const QString& versionLabel, const QHash<QString, int>& counts = {},
        QWidget* parent = nullptr);
    // The count shown beside an entry; 0 for none.
    int countOf(const QString& key) const { return m_counts.value(key); }

    // The keys of the entries at the top level and of the groups, from the top.
    QStringList topKeys() const { return m_topKeys; }
    // The keys of a group's entries.
    QStringList groupKeys(const QString& group) const { return m_groups.value(group); }
    QString balanceText() const { return m_balanceText; }
    bool hasVersionLine() const { return m_hasVersion; }

private:
    QStringList m_topKeys;
    QHash<QString, QStringList> m_groups;
    QString m_balanceText;
    bool m_hasVersion = false;
    QHash<QString, int> m_counts;
};

QCoro::Task<> openEarthlinkAccountMenu(QWidget* context, ProviderScope& scope);
// The same menu over the entries registered for another panel system's frame.
QCoro::Task<> openPanelAccountMenu(
    QWidget* context, ProviderScope& scope, QString system, QString username, std::optional<double> balance);

} // namespace orvex
