#pragma once

// The restore of a SAS4 page's debts from an earlier page: the sources screen (the earlier pages,
// the sign-in to one not listed, the past restores with their undo) and the preview screen (only
// those here or everyone, prices for the plans the other page never priced, the people and lines
// that move, two confirmations, the commit under the preview's hash).

#include "app/kit/page_frames.h"
#include "app/net/backend_client.h"
#include "app/sas4/s4_restore.h"

#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orvex {

class DecoratedTextField;
class LinearProgressBar;

struct Sas4RestoreHooks
{
    std::function<std::shared_ptr<BackendClient>()> client;
    // The current page's router id.
    std::function<QString()> routerId;
    // After a restore or an undo: the forced panel debts sync, then the debts reload.
    std::function<QCoro::Task<>()> refreshDebts;
    // Opens the sign-in to another page; its proven account key, or empty.
    std::function<QCoro::Task<QString>()> signInToOtherPage;
};

// The texts of these screens by the screen's language.
QString restoreText(const QString& lang, const QString& arabic, const QString& english);
// A source card's line: "3 subscribers owe 60,000 IQD · last synced 2026-11-28" and its Arabic.
QString restoreSourceLine(const Sas4RestoreSource& source, const QString& lang);
// A past restore's line: date · count · money (· undone).
QString restoreBatchLine(const Sas4RestoreBatch& batch, const QString& lang);

class Sas4RestoreSourcesScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit Sas4RestoreSourcesScreen(Sas4RestoreHooks hooks, QWidget* parent = nullptr);

    const std::optional<QList<Sas4RestoreSource>>& sources() const { return m_sources; }
    const QList<Sas4RestoreBatch>& batches() const { return m_batches; }
    const QString& error() const { return m_error; }
    bool busy() const { return m_busy; }

    QCoro::Task<> load();
    QCoro::Task<> openPreview(QString account);
    QCoro::Task<> openSignIn();
    QCoro::Task<> undo(Sas4RestoreBatch batch);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    Sas4RestoreHooks m_hooks;
    QString m_lang;
    LinearProgressBar* m_progress;
    QScrollArea* m_scroll;
    std::optional<QList<Sas4RestoreSource>> m_sources;
    QList<Sas4RestoreBatch> m_batches;
    QString m_error;
    bool m_busy = false;
    bool m_loadAsked = false;
};

class Sas4RestorePreviewScreen final : public PageFrame
{
    Q_OBJECT
public:
    Sas4RestorePreviewScreen(Sas4RestoreHooks hooks, QString account, QWidget* parent = nullptr);

    const QString& mode() const { return m_mode; }
    const std::optional<Sas4RestorePreview>& preview() const { return m_preview; }
    const QHash<QString, qint64>& prices() const { return m_prices; }
    const QString& error() const { return m_error; }
    bool loading() const { return m_loading; }
    QAbstractButton* commitButton() const { return m_commit; }
    DecoratedTextField* priceField(const QString& plan) const { return m_priceFields.value(plan); }

    QCoro::Task<> load();
    // Ignored while a preview loads.
    void setMode(const QString& mode);
    // The typed prices (digits only, 2 or more), then a fresh preview.
    QCoro::Task<> applyPrices();
    // Two confirmations, then the commit; true when the debts moved.
    QCoro::Task<bool> commit();

signals:
    void committed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    Sas4RestoreHooks m_hooks;
    QString m_account;
    QString m_lang;
    LinearProgressBar* m_progress;
    QScrollArea* m_scroll;
    QAbstractButton* m_commit = nullptr;
    QString m_mode = QStringLiteral("present");
    QHash<QString, qint64> m_prices;
    // One field per plan that was ever unpriced; the scroll content does not own them.
    QHash<QString, DecoratedTextField*> m_priceFields;
    std::optional<Sas4RestorePreview> m_preview;
    QString m_error;
    bool m_loading = false;
    bool m_loadAsked = false;
};

} // namespace orvex
