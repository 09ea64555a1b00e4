/*
 * Builds a bottom sheet that describes one manager's use of the app and, when at least one device
 * is counted for him, a form that sends him a push message. openManagerSheet() puts the sheet in a
 * scroll area and a frame and stays suspended while they are shown. The constructor lays
 * everything out once from the summary it was given; with no device it stops before the push
 * section, and the push pointers stay null. send() validates, calls the API and reports back
 * through the error label, a toast and sendFinished(), with m_sending keeping a second send out
 * meanwhile.
 */
#include "app/admin/ui/manager_sheet.h"

#include "app/admin/admin_api.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/boxed_field.h"
#include "app/kit/direction.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Both limits count UTF-16 code units, as QString::size() does, so an emoji outside the basic
// plane takes two.
constexpr int kTitleLimit = 80;
constexpr int kMessageLimit = 500;

QLabel* sheetGlyph(Icon icon, const QColor& color, qreal size)
{
    auto* label = plainTextLabel(QString(iconChar(icon)), size, 400, color);
    // The picture is a character, so the label needs the icon font in place of its text font.
    label->setFont(iconFont(size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A rounded tile: a small caption, then an icon and a value that reads left to right.
class InfoTile final : public QWidget
{
public:
    InfoTile(const QString& key, const QString& caption, Icon icon, const QColor& iconColor, const QString& value)
    {
        // ManagerSheet::tileValue() finds a tile by this name and its text by the name "value"
        // below; both must change together.
        setObjectName(u"tile-"_s + key);
        const AppColors& c = appColors();
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(12, 10, 12, 10);
        v->setSpacing(4);
        v->addWidget(alignToLanguageStart(plainTextLabel(caption, 11.5, 600, c.secondaryText)));
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(sheetGlyph(icon, iconColor, 17));
        auto* shown = plainTextLabel(value, 14, 800, c.text);
        shown->setObjectName(u"value"_s);
        shown->setMinimumWidth(20);
        // The text's own width is ignored, so a long e-mail cannot push the tile or the sheet
        // wider; the minimum of 20 keeps the label from vanishing.
        shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        readLeftToRight(shown, layoutDirection());
        row->addWidget(shown, 1);
        v->addLayout(row);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.inputFill);
        // The half-pixel inset keeps the whole one-pixel border inside the widget: a tile 100 wide
        // is outlined from 0.5 to 99.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Scrolls only when the window is shorter than the sheet; otherwise as tall as its content.
class FittingScroll final : public QScrollArea
{
public:
    // QScrollArea caps its own hint at a multiple of the font height, which would make a tall
    // sheet scroll even in a window with room for it. The content's full hint plus the frame on
    // both sides avoids that.
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() + QSize(frameWidth() * 2, frameWidth() * 2) : QScrollArea::sizeHint();
    }
};

} // namespace

// Version "2.4.1" with build "87" gives "v2.4.1 (87)", and without a build "v2.4.1". The device
// count is tested first, so a manager without the app gets a dash even if a version is recorded.
QString managerVersionText(const ManagerSummary& m)
{
    if (m.appDevices == 0)
        return u"—"_s;
    if (m.appVersion.isEmpty())
        return translate("app_version_unknown");
    return u"v"_s + m.appVersion + (m.appBuild.isEmpty() ? QString() : u" ("_s + m.appBuild + u")"_s);
}

QString managerLastSeenText(const ManagerSummary& m)
{
    // A timestamp of zero or below means no known time here; without this test it would be shown
    // as a date around 1970.
    if (m.appDevices == 0 || m.appLastSeenTs < 1)
        return u"--"_s;
    return QDateTime::fromSecsSinceEpoch(m.appLastSeenTs).toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

QString managerBackupAddress(const ManagerSummary& m)
{
    // Trimming comes before both tests, so a backup of blanks, or "configured" with blanks around
    // it, also falls back to the account's address.
    const QString backup = m.backupEmail.trimmed();
    if (!backup.isEmpty() && backup != u"configured")
        return backup;
    return m.email.trimmed();
}

ManagerSheet::ManagerSheet(ManagerSummary manager, ClientSource clients, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)), m_clients(std::move(clients))
{
    setObjectName(u"managerSheet"_s);
    const AppColors& c = appColors();
    // Reads the member and not the parameter, which has already been moved from.
    const ManagerSummary& m = m_manager;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 8, 18, 22);
    column->setSpacing(12);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = sheetGlyph(Icon::smartphone, c.accent, 22);
    badge->setFixedSize(44, 44);
    QColor tint = c.accent;
    tint.setAlphaF(0.14);
    // HexArgb keeps the 14% opacity in the colour's text; the default name() would drop the alpha
    // and give a solid tile.
    badge->setStyleSheet(u"background:%1;border-radius:12px;"_s.arg(tint.name(QColor::HexArgb)));
    header->addWidget(badge);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(alignToLanguageStart(plainTextLabel(translate("app_modal_title"), 16, 800, c.text)));
    auto* who = plainTextLabel(m.nameForUi(), 13, 600, c.secondaryText);
    who->setObjectName(u"managerName"_s);
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    alignToLanguageStart(who);
    names->addWidget(who);
    header->addLayout(names, 1);
    column->addLayout(header);

    const bool app = m.appDevices > 0;
    auto* tiles = new QGridLayout;
    tiles->setHorizontalSpacing(10);
    tiles->setVerticalSpacing(10);
    tiles->addWidget(
        new InfoTile(u"version"_s, translate("app_version_label"), Icon::info, c.accent, managerVersionText(m)), 0, 0);
    // The comparison is exact, and with a device counted every platform other than "ios" is shown
    // as Android, an empty one included.
    const bool ios = m.appPlatform == u"ios";
    tiles->addWidget(new InfoTile(u"platform"_s, translate("app_platform_label"),
                         !app      ? Icon::smartphone
                             : ios ? Icon::phoneIphone
                                   : Icon::android,
                         !app      ? c.secondaryText
                             : ios ? c.accent
                                   : c.success,
                         !app      ? u"—"_s
                             : ios ? u"iPhone"_s
                                   : u"Android"_s),
        0, 1);
    tiles->addWidget(new InfoTile(u"devices"_s, translate("app_devices_label"), Icon::devices, c.accent,
                         QString::number(m.appDevices)),
        1, 0);
    tiles->addWidget(
        new InfoTile(u"routers"_s, translate("routers"), Icon::router, c.accent, QString::number(m.routerCount)), 1, 1);
    tiles->addWidget(new InfoTile(u"last_seen"_s, translate("app_last_seen_label"), Icon::schedule, c.accent,
                         managerLastSeenText(m)),
        2, 0, 1, 2);
    const QString backup = managerBackupAddress(m);
    tiles->addWidget(new InfoTile(u"backup_email"_s, translate("backup_email_edit_title"), Icon::mail,
                         backup.isEmpty() ? c.secondaryText : c.success, backup.isEmpty() ? u"—"_s : backup),
        3, 0, 1, 2);
    column->addLayout(tiles);

    // Ends the layout here for a manager without the app. The five push pointers then keep their
    // null defaults, which send() and errorText() test for.
    if (!app) {
        auto* note = new QWidget;
        note->setObjectName(u"notInstalled"_s);
        note->setAttribute(Qt::WA_StyledBackground);
        QColor fill = c.amber;
        fill.setAlphaF(0.12);
        // The #notInstalled selector limits the fill and the rounded corners to the box, leaving
        // the icon and text inside it alone.
        note->setStyleSheet(u"#notInstalled{background:%1;border-radius:12px;}"_s.arg(fill.name(QColor::HexArgb)));
        auto* h = new QHBoxLayout(note);
        h->setContentsMargins(12, 10, 12, 10);
        h->addWidget(sheetGlyph(Icon::info, c.amber, 18), 0, Qt::AlignTop);
        h->addWidget(alignToLanguageStart(wrappedTextLabel(translate("app_not_installed"), 13, 600, c.text)), 1);
        column->addWidget(note);
        return;
    }

    column->addWidget(alignToLanguageStart(plainTextLabel(translate("app_push_section"), 14.5, 800, c.text)));
    m_title = new LabeledTextField(QString(), translate("app_push_title_placeholder"), Icon::notifications);
    m_title->setObjectName(u"pushTitle"_s);
    m_title->lineEdit()->setMaxLength(kTitleLimit);
    column->addWidget(m_title);
    m_message = new LabeledTextField(QString(), translate("app_push_message_placeholder"), Icon::chat, 4);
    m_message->setObjectName(u"pushMessage"_s);
    column->addWidget(m_message);
    m_counter = plainTextLabel(u"0/%1"_s.arg(kMessageLimit), 11, 500, c.secondaryText);
    m_counter->setAlignment(visualAlignment(layoutDirection(), Qt::AlignTrailing | Qt::AlignVCenter));
    column->addWidget(m_counter);
    // Enforces the message limit by cutting after the fact. Pasting 620 characters into the empty
    // field leaves the first 500 and a counter of "500/500"; the counter uses qMin because `text`
    // still holds the uncut 620.
    connect(m_message, &BoxedTextField::textChanged, this, [this](const QString& text) {
        if (text.size() > kMessageLimit) {
            QTextEdit* edit = m_message->textEdit();
            // Keeps the replacement from raising the editor's textChanged, which would start
            // another round of change handling from inside this one. setPlainText() also puts the
            // cursor at the start, hence the move to the end.
            const QSignalBlocker block(edit);
            edit->setPlainText(text.left(kMessageLimit));
            edit->moveCursor(QTextCursor::End);
        }
        m_counter->setText(u"%1/%2"_s.arg(qMin(text.size(), qsizetype(kMessageLimit))).arg(kMessageLimit));
    });
    m_error = wrappedTextLabel(QString(), 12.5, 600, c.error);
    m_error->setObjectName(u"pushError"_s);
    alignToLanguageStart(m_error);
    m_error->hide();
    column->addWidget(m_error);
    m_send = new GradientButton(translate("app_push_send_btn"));
    m_send->setObjectName(u"pushSend"_s);
    m_send->setIconGlyph(Icon::send);
    m_send->setButtonHeight(48);
    connect(m_send, &QAbstractButton::clicked, this, [this] { detach(send()); });
    column->addWidget(m_send);
}

QString ManagerSheet::tileValue(const QString& key) const
{
    auto* tile = findChild<QWidget*>(u"tile-"_s + key);
    auto* value = tile ? tile->findChild<QLabel*>(u"value"_s) : nullptr;
    return value ? value->text() : QString();
}

QString ManagerSheet::errorText() const
{
    // isVisibleTo() asks whether the label is hidden within the sheet, so the answer holds even
    // when the sheet itself is not on screen. A hidden label counts as no error, though it may
    // still hold an older text.
    return m_error && m_error->isVisibleTo(this) ? m_error->text() : QString();
}

// Brings the button in line with m_sending, so it has to run after each change of that flag. It
// uses m_send unchecked: send() returns earlier when the push section was not built.
void ManagerSheet::refreshSendButton()
{
    m_send->setBusy(m_sending);
    m_send->setEnabled(!m_sending);
    m_send->setText(translate(m_sending ? "app_push_sending" : "app_push_send_btn"));
    m_send->setBusyText(translate("app_push_sending"));
}

QCoro::Task<> ManagerSheet::send()
{
    // m_message stands for the whole push section. A call during a running send returns at once,
    // without sendFinished().
    if (!m_message || m_sending)
        co_return;
    // The sheet can be destroyed while the reply is awaited. After the co_await, members may be
    // touched only once this pointer has been checked.
    QPointer<ManagerSheet> self(this);
    const QString message = m_message->text().trimmed();
    if (message.isEmpty()) {
        m_error->setText(translate("app_push_message_required"));
        m_error->show();
        // Nothing was sent, yet the signal still goes out, so a listener gets an answer for a
        // refused message too.
        emit sendFinished();
        co_return;
    }
    m_sending = true;
    m_error->hide();
    refreshSendButton();
    // The client is asked for at each send, not kept from the time the sheet opened.
    const AdminApi api(m_clients());
    auto sending = api.sendPushToManager(m_manager.id, message, m_title->text().trimmed());
    const CommandResult result = co_await sending;
    // Closed meanwhile: the call ran to its end, nothing shows.
    if (!self)
        co_return;
    // The flag and button are reset before the result is examined, so after a failure the same
    // text can be sent again.
    m_sending = false;
    refreshSendButton();
    if (result.isSuccess()) {
        showToast(translate("app_push_sent_ok"), ToastType::success);
        emit sendFinished();
        // Comes last because closing can destroy the sheet; no member is used after it.
        closeRoute(this);
        co_return;
    }
    const QString reason = result.error().message.trimmed();
    // A refusal without any text, or with blanks only, gets the general failure message, so
    // neither the label nor the toast is empty.
    m_error->setText(reason.isEmpty() ? translate("app_push_send_failed") : reason);
    m_error->show();
    showToast(m_error->text(), ToastType::error);
    emit sendFinished();
}

QCoro::Task<> openManagerSheet(QWidget* context, ManagerSummary manager, ManagerSheet::ClientSource clients)
{
    auto* sheet = new ManagerSheet(std::move(manager), std::move(clients));
    auto* scroll = new FittingScroll;
    scroll->setObjectName(u"managerSheetScroll"_s);
    // Lets the scroll area size the sheet to its viewport, so the labels that ignore their own
    // width receive the width available.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(sheet);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches this property on for the widget it takes; set
    // earlier, the sheet would cover the frame with its own background.
    sheet->setAutoFillBackground(false);
    auto* frame = new BottomSheetFrame;
    frame->setContent(scroll, scroll);
    auto showing = showModalBottomSheet(context, frame);
    co_await showing;
}

} // namespace orvex
