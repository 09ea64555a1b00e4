// The backup export: a file name, all subscribers or a picked set, then the file downloaded
// through the backend client and written where the save dialog says.

#include "app/agent/agent_api.h"
#include "app/agent/agent_rules.h"
#include "app/agent/ui/agent_pieces.h"
#include "app/agent/ui/agent_tools_screen.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/net/session_context.h"
#include "app/platform/file_selection.h"
#include "app/platform/plugin_registry.h"
#include "app/session/app_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The sheet's own state, as long as it is open.
class BackupSheet final : public QWidget
{
public:
    // Builds the name field, the two mode cards and the picker, and connects all but the download
    // button. That one is left to openBackupSheet, which reads the mode, the name and the picks
    // straight from these public members.
    explicit BackupSheet(SessionContext& session) : m_session(&session)
    {
        setObjectName(u"backupSheetBody"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        fileName = toolTextField(translate("backup_filename_label"), u"mikrotik_backup"_s);
        fileName->setObjectName(u"backupFileName"_s);
        column->addWidget(fileName);
        allCard = new ToolOptionCard(Icon::people, translate("backup_mode_all"), translate("backup_mode_all_desc"));
        allCard->setObjectName(u"backupModeAll"_s);
        // Matches the initial value of mode. setChecked does not emit clicked, so setMode is not
        // needed here.
        allCard->setChecked(true);
        selectedCard = new ToolOptionCard(
            Icon::checklist, translate("backup_mode_selected"), translate("backup_mode_selected_desc"));
        selectedCard->setObjectName(u"backupModeSelected"_s);
        column->addWidget(allCard);
        column->addWidget(selectedCard);

        picker = new QWidget;
        picker->setObjectName(u"backupPicker"_s);
        picker->setAttribute(Qt::WA_StyledBackground, true);
        // The id selector keeps the border on the picker itself; a bare rule would be inherited by
        // the widgets inside it.
        picker->setStyleSheet(
            u"#backupPicker{border:1px solid %1;border-radius:12px;}"_s.arg(appColors().border.name(QColor::HexArgb)));
        auto* pickerColumn = new QVBoxLayout(picker);
        pickerColumn->setContentsMargins(8, 8, 8, 8);
        pickerColumn->setSpacing(6);
        auto* searchRow = new QHBoxLayout;
        search = new BoxedTextField(QString(), Icon::search);
        search->setObjectName(u"backupSearch"_s);
        search->setHint(translate("backup_search_placeholder"));
        searchRow->addWidget(search, 1);
        toggleAll = new QPushButton;
        toggleAll->setObjectName(u"backupToggleAll"_s);
        toggleAll->setFlat(true);
        toggleAll->setCursor(Qt::PointingHandCursor);
        searchRow->addWidget(toggleAll);
        pickerColumn->addLayout(searchRow);
        auto* area = new QWidget;
        area->setFixedHeight(250);
        // renderList switches the pages by number, so they must be added in this order: 0 the
        // spinner, 1 the message, 2 the list.
        areaStack = new QStackedLayout(area);
        auto* spinnerHost = new QWidget;
        (new QVBoxLayout(spinnerHost))->addWidget(new CircularSpinner(26, 3), 0, Qt::AlignCenter);
        areaStack->addWidget(spinnerHost);
        message = wrappedTextLabel(QString(), 13, 600, appColors().secondaryText);
        message->setObjectName(u"backupListMessage"_s);
        message->setAlignment(Qt::AlignCenter);
        areaStack->addWidget(message);
        list = new QListWidget;
        list->setObjectName(u"backupList"_s);
        list->setFrameShape(QFrame::NoFrame);
        list->setUniformItemSizes(false);
        areaStack->addWidget(list);
        pickerColumn->addWidget(area);
        count = plainTextLabel(QString(), 12, 700, appColors().secondaryText);
        count->setObjectName(u"backupCount"_s);
        pickerColumn->addWidget(count);
        picker->setVisible(false);
        column->addWidget(picker);

        download = toolSheetButton(translate("download_backup_btn"), Icon::download, agentGreen());
        download->setObjectName(u"backupDownload"_s);
        column->addWidget(download);

        connect(allCard, &QAbstractButton::clicked, this, [this] { setMode(u"all"_s); });
        connect(selectedCard, &QAbstractButton::clicked, this, [this] { setMode(u"selected"_s); });
        // The query is kept trimmed, so a search of blanks alone counts as no search and shows
        // everyone.
        connect(search->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
            query = text.trimmed();
            renderList();
        });
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            // The name is read from the item's data, as its text also carries the tick mark, label
            // and profile. It is copied first because renderList clears the list and deletes the
            // item.
            const QString name = item->data(Qt::UserRole).toString();
            if (selected.contains(name))
                selected.removeAll(name);
            else
                selected.append(name);
            renderList();
        });
        // Acts only on the rows the search lets through. With 3 of 50 shown and 2 of them picked,
        // the first click adds the third and the next click drops these 3; picks outside the
        // search stay as they are.
        connect(toggleAll, &QAbstractButton::clicked, this, [this] {
            const QList<BackupSubscriber> shown = matching();
            const bool all = allMatchingSelected(shown);
            for (const BackupSubscriber& s : shown) {
                if (all)
                    selected.removeAll(s.name);
                else if (!selected.contains(s.name))
                    selected.append(s.name);
            }
            renderList();
        });
    }

    // Shows the picker only for "selected" and fetches the subscribers when they are first needed,
    // so a backup of everyone never asks for the list. Picks survive a change of mode, but
    // openBackupSheet uses them only in "selected".
    void setMode(const QString& next)
    {
        mode = next;
        picker->setVisible(mode == u"selected");
        // After a failed load both flags are false, so another click on the card tries again;
        // after a good one the list is kept for as long as the sheet is open.
        if (mode == u"selected" && !listLoaded && !listLoading)
            detach(load());
        renderList();
    }

    // Fetches the subscribers for the picker and shows the spinner, then the list or the error
    // through renderList. It runs detached from the click, so the sheet may be closed before the
    // reply arrives.
    QCoro::Task<> load()
    {
        QPointer<BackupSheet> self(this);
        listLoading = true;
        listError.reset();
        renderList();
        if (!m_session || !m_session->client())
            co_return;
        auto reading = AgentApi(m_session->client()).backupSubscribers(m_session->router().id);
        const ApiResult<QList<BackupSubscriber>> reply = co_await reading;
        // Members may be touched after the wait only once this shows that the sheet still exists.
        if (!self)
            co_return;
        listLoading = false;
        if (reply.isFailure()) {
            const QString text = reply.error().message.trimmed();
            // A blank error text would leave the message page empty, so a general text takes its
            // place.
            listError = text.isEmpty() ? translate("backup_load_failed") : text;
        } else {
            subscribers = reply.value();
            listLoaded = true;
        }
        renderList();
    }

    // The subscribers whose name or label contains the query, ignoring case. They keep the
    // backend's order, and an empty query gives them all.
    QList<BackupSubscriber> matching() const
    {
        if (query.isEmpty())
            return subscribers;
        QList<BackupSubscriber> out;
        const QString q = query.toLower();
        for (const BackupSubscriber& s : subscribers)
            if (s.name.toLower().contains(q) || s.label.toLower().contains(q))
                out.append(s);
        return out;
    }

    bool allMatchingSelected(const QList<BackupSubscriber>& shown) const
    {
        // An empty list counts as not fully selected, so the button reads "select all" rather than
        // "clear all" when nothing is shown.
        if (shown.isEmpty())
            return false;
        for (const BackupSubscriber& s : shown)
            if (!selected.contains(s.name))
                return false;
        return true;
    }

    // Redraws the picker from the state, and is called after each change of it. Loading wins over
    // an error, an error over an empty result, and only then is the list filled. The button and
    // the count are set first, so the early returns do not leave them stale.
    void renderList()
    {
        const QList<BackupSubscriber> shown = matching();
        toggleAll->setText(translate(allMatchingSelected(shown) ? "backup_clear_all" : "backup_select_all"));
        toggleAll->setEnabled(!shown.isEmpty());
        // Counts every pick, including those the search hides at the moment.
        count->setText(QString::number(selected.size()) + u' ' + translate("backup_selected_count"));
        if (listLoading) {
            areaStack->setCurrentIndex(0);
            return;
        }
        if (listError) {
            message->setText(*listError);
            message->setStyleSheet(u"color:%1;"_s.arg(appColors().error.name()));
            areaStack->setCurrentIndex(1);
            return;
        }
        // Takes off the error colour that an earlier failed load may have left on the shared
        // label.
        message->setStyleSheet(QString());
        if (shown.isEmpty()) {
            // Tells a router without subscribers from a search that found none.
            message->setText(translate(subscribers.isEmpty() ? "backup_no_subscribers" : "backup_no_match"));
            areaStack->setCurrentIndex(1);
            return;
        }
        list->clear();
        for (const BackupSubscriber& s : shown) {
            // The second line holds what the label does not say. Name "u17", label "Shop" and
            // profile "10M" give "u17 · 10M"; when name and label are equal only the profile
            // remains, and without a profile there is no second line.
            QStringList second;
            if (s.name != s.label)
                second.append(s.name);
            if (!s.profile.isEmpty())
                second.append(s.profile);
            const QString mark = selected.contains(s.name) ? u"☑  "_s : u"☐  "_s;
            auto* item = new QListWidgetItem(
                mark + s.label + (second.isEmpty() ? QString() : u"\n     "_s + second.join(u" · "_s)));
            // The key that the click handler reads back to find the subscriber.
            item->setData(Qt::UserRole, s.name);
            if (selected.contains(s.name))
                item->setForeground(appColors().accent);
            list->addItem(item);
        }
        areaStack->setCurrentIndex(2);
    }

    QPointer<SessionContext> m_session;
    BoxedTextField* fileName;
    ToolOptionCard* allCard;
    ToolOptionCard* selectedCard;
    QWidget* picker;
    BoxedTextField* search;
    QPushButton* toggleAll;
    QStackedLayout* areaStack;
    QLabel* message;
    QListWidget* list;
    QLabel* count;
    GradientButton* download;
    // Either "all" or "selected"; it is compared as text, here and in openBackupSheet.
    QString mode = u"all"_s;
    bool listLoading = false;
    bool listLoaded = false;
    // Set only after a failed load, and emptied when the next one starts.
    std::optional<QString> listError;
    QList<BackupSubscriber> subscribers;
    QStringList selected; // in the order they were picked
    QString query;
};

// Downloads the file and writes it where the manager says; every failure is told.
QCoro::Task<> downloadAndSaveBackup(QPointer<QWidget> screen, std::shared_ptr<BackendClient> client, QString routerId,
    QString fileName, std::optional<QStringList> names)
{
    // No names means a backup of everyone. The arguments are taken by value because the sheet they
    // came from is already closing when this runs.
    auto loading = AgentApi(client).downloadBackup(routerId, fileName, names);
    const ApiResult<QByteArray> file = co_await loading;
    // With the tools screen gone the downloaded bytes are dropped and no save dialog opens.
    if (!screen)
        co_return;
    if (file.isFailure()) {
        showToast(file.error().message, ToastType::error);
        co_return;
    }
    // File selection is a plugin that may not be registered; the manager is then told so, after
    // the download.
    FileSelection* files = pluginRegistry().find<FileSelection>();
    if (!files) {
        showToast(PlatformError::unavailable().message, ToastType::error);
        co_return;
    }
    // The proposed name comes from what was typed: no folder of it is ever taken.
    QString proposed = safeBackupFileName(fileName);
    // "backup" becomes "backup.csv", while "Backup.CSV" stays as it is because case is ignored.
    if (!proposed.endsWith(u".csv"_s, Qt::CaseInsensitive))
        proposed += u".csv"_s;
    auto saving = files->saveFile(translate("download_backup_btn"), proposed, {{u"CSV"_s, {u"*.csv"_s}}}, file.value());
    const PlatformResult<std::optional<QString>> saved = co_await saving;
    if (!screen)
        co_return;
    // Three outcomes: an error is shown, a result with a value is confirmed, and a good result
    // without one ends quietly.
    if (!saved.ok())
        showToast(saved.error().message, ToastType::error);
    else if (saved.value())
        showToast(translate("action_completed"));
}

} // namespace

// Opens the sheet and waits until it closes. The download is started from the button and runs on
// its own, so it does not hold up this coroutine and goes on after the sheet has closed.
QCoro::Task<> AgentToolsScreen::openBackupSheet()
{
    if (!m_controller)
        co_return;
    auto* body = new BackupSheet(m_controller->session());
    auto* sheet = new ToolSheetScaffold(translate("sas_backup_modal_title"), Icon::backup, agentGreen(), body);
    sheet->setObjectName(u"backupSheet"_s);
    QPointer<AgentToolsScreen> self(this);
    // The sheet is the connection's context, so the handler goes away with it and the captured
    // sheet and body pointers are not used after that.
    connect(body->download, &QAbstractButton::clicked, sheet, [self, sheet, body] {
        if (!self || !self->m_controller)
            return;
        // Checked before closing, so the sheet stays open and the manager can still pick someone.
        if (body->mode == u"selected" && body->selected.isEmpty()) {
            showToast(translate("backup_select_at_least_one"), ToastType::error);
            return;
        }
        const QString typed = body->fileName->text().trimmed();
        // A name left blank falls back to the one the field started with.
        const QString fileName = typed.isEmpty() ? u"mikrotik_backup"_s : typed;
        std::optional<QStringList> names;
        if (body->mode == u"selected")
            names = body->selected;
        // Everything needed from the sheet is copied before closeRoute, since the body goes away
        // with the sheet.
        const QString routerId = self->m_model.routerId();
        closeRoute(sheet);
        // Guarded by the screen and not by the sheet, which is closing and would end the download
        // at its first check.
        detach(downloadAndSaveBackup(
            QPointer<QWidget>(self.data()), self->m_controller->client(), routerId, fileName, names));
    });
    // Tall from the start: the picker of the mode "selected" needs the room.
    auto shown = showToolSheet(this, sheet, SheetExtent{0.9, 0.5, 0.96});
    co_await shown;
}

} // namespace orvex
