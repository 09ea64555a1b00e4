#pragma once

#include "app/kit/page_frames.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include <QCoro/QCoroTask>

#include <functional>

class QCheckBox;
class QLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace orvex {

class AppController;
class SessionContext;
class ChatBubblePreview;
class CampaignTemplateEditor;
class ErrorRetryView;
class TemplateTextEdit;
class ValueAnimation;
class WaButton;
class WhatsAppCampaignState;
struct WhatsAppCampaign;

// What the campaign route carries: the management system of the router the message settings show.
struct CampaignPageRequest
{
    QString system;
};

// The pacing note of the composer: an information icon and the text in a WhatsApp-green box.
class CampaignNoteBox final : public QWidget
{
    Q_OBJECT
public:
    explicit CampaignNoteBox(const QString& text, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

// The composer's debtors (row 0 is the header above them) as the list view reads them.
class DebtorPickModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { nameRole = Qt::UserRole + 1, phoneRole, amountRole, selectedRole, hasPhoneRole, usernameRole };
    explicit DebtorPickModel(const WhatsAppCampaignState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The debtors were loaded anew (`previousRows` were shown), or only their selection changed.
    void reload(int previousRows);
    void selectionChanged();

private:
    const WhatsAppCampaignState& m_state;
    int m_rows = 0;
};

// The progress view's recipients, row 0 being the summary above them.
class CampaignRecipientModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { nameRole = Qt::UserRole + 1, detailRole, labelRole, toneRole, errorRole };
    explicit CampaignRecipientModel(const WhatsAppCampaignState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void refresh();

private:
    const WhatsAppCampaignState& m_state;
    int m_rows = 1;
};

// Paints a debtor row or a recipient row; row 0's height is its header widget's.
class CampaignRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Kind { debtor, recipient };
    CampaignRowDelegate(Kind kind, QListView* view, QWidget* header, QString language, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The header's height may have changed.
    void headerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintDebtor(QPainter& p, const QRect& rect, const QModelIndex& index) const;
    void paintRecipient(QPainter& p, const QRect& rect, const QModelIndex& index) const;
    Kind m_kind;
    QListView* m_view;
    QWidget* m_header;
    QString m_language;
    bool m_pending = false;
};

// "Debt reminders": the router's debtors to pick, the reminder with its preview and editor, the
// start, then the campaign followed live. Polls every 4 s while shown and in the foreground.
class WhatsAppCampaignScreen final : public PageFrame
{
    Q_OBJECT
public:
    WhatsAppCampaignScreen(AppController& controller, QString system, QWidget* parent = nullptr);
    // Over a session alone; `blockedByPermission` guards the start (benchmarks).
    WhatsAppCampaignScreen(
        SessionContext& session, std::function<bool()> blockedByPermission, QString system, QWidget* parent = nullptr);
    ~WhatsAppCampaignScreen() override;

    WhatsAppCampaignState& state() const { return *m_state; }
    const QString& system() const { return m_system; }
    QListView* composerList() const { return m_composerList; }
    QListView* progressList() const { return m_progressList; }
    WaButton* bottomButton() const { return m_bottom; }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    QAbstractButton* editButton() const;
    TemplateTextEdit* templateEditor() const { return m_editor; }
    bool isEditorOpen() const { return m_editorOpen; }
    void setEditorOpen(bool open);
    QString previewShown() const;
    QString summaryCountText() const;
    QString statusLineText() const;
    QStringList chipTexts() const;
    QString currentView() const;
    // The composer's header has the height its content asks for (no resize of it still to come).
    bool composerHeaderSettled() const;

    // The bottom button's actions; each asks first.
    QCoro::Task<> startCampaign();
    QCoro::Task<> stopCampaign();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildComposerHeader();
    QWidget* buildProgressHeader();
    void refresh();
    void refreshComposer();
    void refreshProgress();
    void refreshBottom();

    QString m_system;
    QString m_language;
    WhatsAppCampaignState* m_state;
    bool m_editorOpen = false;
    bool m_started = false;
    QList<QString> m_shownUsernames;

    QStackedWidget* m_stack;
    QWidget* m_spinnerPage;
    ErrorRetryView* m_errorView;
    QListView* m_composerList;
    QListView* m_progressList;
    DebtorPickModel* m_debtorModel;
    CampaignRecipientModel* m_recipientModel;
    CampaignRowDelegate* m_composerDelegate;
    CampaignRowDelegate* m_progressDelegate;
    QWidget* m_composerHeader = nullptr;
    QWidget* m_progressHeader = nullptr;
    WaButton* m_bottom;
    QWidget* m_bottomBar;

    // The composer's header.
    TemplateTextEdit* m_editor;
    ChatBubblePreview* m_preview = nullptr;
    WaButton* m_editToggle = nullptr;
    QWidget* m_editorBox = nullptr;
    CampaignTemplateEditor* m_templateEditor = nullptr;
    ValueAnimation* m_editorGrow = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QLabel* m_selectCount = nullptr;
    QLabel* m_expected = nullptr;
    QWidget* m_nobody = nullptr;

    // The progress header.
    QLabel* m_sentCount = nullptr;
    QWidget* m_runningSpinner = nullptr;
    class CampaignProgressBar* m_bar = nullptr;
    QWidget* m_chips = nullptr;
    QVBoxLayout* m_chipsBox = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
    class IconLabel* m_statusGlyph = nullptr;
};

} // namespace orvex
