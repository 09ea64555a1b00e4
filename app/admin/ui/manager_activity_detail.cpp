/*
 * Shows one manager's activity in a bottom sheet: a fixed heading with pills, then sections for
 * the last days, signed-in devices, installs, recent operations and failed sign-ins. The
 * constructor draws the heading once and starts load(), whose answer fills the sections through
 * rebuild(). A sign-out button runs revoke(), which asks for confirmation, sends the request and,
 * on success, calls load() again for a fresh device list. The coroutines share the stored detail,
 * the error texts and the busy flag, and rebuild() turns these into widgets, so a change to one of
 * them shows only after the next rebuild().
 */
#include "app/admin/ui/manager_activity_detail.h"

#include "app/admin/admin_api.h"
#include "app/admin/ui/activity_pieces.h"
#include "app/base/detach.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/direction.h"
#include "app/kit/flow_row.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/session/login_device.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Unicode LEFT-TO-RIGHT ISOLATE. It must be closed by kPdi, or the isolation runs on to the end of
// the paragraph.
const QChar kLri(0x2066);
// Unicode POP DIRECTIONAL ISOLATE, which ends the run that kLri opened.
const QChar kPdi(0x2069);

// Keeps a left-to-right piece in its own order inside an Arabic line. Without it the "@" of a
// username could land on the other side of the name, because punctuation takes its direction from
// the surrounding text.
QString isolated(const QString& text)
{
    return kLri + text + kPdi;
}

// A text-only button in the error colour, used for one device and for all of them. The disabled
// rule greys it, which is what shows while a sign-out is running.
QPushButton* signOutButton(const QString& name, const QString& label)
{
    const AppColors& c = appColors();
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(u"QPushButton{color:%1;border:none;background:transparent;font-weight:700;padding:4px 6px;}"
                          "QPushButton:disabled{color:%2;}"_s.arg(c.error.name(), c.secondaryText.name()));
    return button;
}

QLabel* sectionHeader(const QString& text)
{
    return alignToLanguageStart(plainTextLabel(text, 14, 800, appColors().text));
}

} // namespace

// Takes everything by value and keeps it, because load() and revoke() read the member, system and
// client source long after the constructor returns. The reference time stays the same for the
// widget's life, so ages drawn after a reload are still counted from the same moment.
ManagerActivityDetail::ManagerActivityDetail(
    ActivityMember member, qint64 reference, QString system, QString language, ClientSource clients, QWidget* parent)
    : QWidget(parent),
      m_member(std::move(member)),
      m_reference(reference),
      m_system(std::move(system)),
      m_language(std::move(language)),
      m_clients(std::move(clients))
{
    setObjectName(u"managerActivityDetail"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);

    auto* title = new QLabel;
    title->setObjectName(u"detailTitle"_s);
    title->setTextFormat(Qt::RichText);
    title->setWordWrap(true);
    // The label renders rich text, so the name and username are escaped; otherwise a "<" in a name
    // would be read as markup. The three values go in through one arg() call, so a "%2" inside a
    // name is not taken for a placeholder.
    title->setText(u"<b>%1</b>&nbsp;&nbsp;<span style=\"color:%2\">%3</span>"_s.arg(
        m_member.name.toHtmlEscaped(), c.secondaryText.name(), isolated(u"@"_s + m_member.username).toHtmlEscaped()));
    title->setFont(appFont(16, 500));
    title->setStyleSheet(u"color:%1;"_s.arg(c.text.name()));
    column->addWidget(alignToLanguageStart(title));

    auto* pills = new QWidget;
    auto* flow = new FlowRow(pills, 6);
    const auto pill = [&](const QString& text, const QColor& color) { flow->addWidget(activityPill(text, color)); };
    pill(levelLabel(m_language, m_member.level), levelColour(m_member.level));
    pill(pick(u"آخر ظهور"_s, u"Last seen"_s) + u": "_s + agoText(m_language, m_member.lastSeenAt, m_reference), c.text);
    if (m_member.registeredAt)
        pill(pick(u"سجّل"_s, u"Joined"_s) + u": "_s + stampText(m_member.registeredAt), c.text);
    // The router count is shown only for the "orvex" system.
    if (m_system == u"orvex")
        pill(pick(u"راوترات"_s, u"Routers"_s) + u": "_s + QString::number(m_member.routers), c.text);
    pill(activitySystemLabel(m_language, m_system), c.accent);
    if (m_member.bound)
        pill(pick(u"حساب مربوط"_s, u"Linked account"_s), c.text);
    pill(pick(u"مجموع العمليات"_s, u"Operations ever"_s) + u": "_s + QString::number(m_member.opsEver), c.text);
    column->addWidget(pills);

    // Only this inner layout is emptied and refilled by rebuild(); the heading and pills above it
    // stay as built.
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(10);
    column->addLayout(m_sections);
    column->addStretch(1);
    // With neither a detail nor an error yet, this first pass draws the spinner, which stays until
    // load() answers.
    rebuild();
    detach(load());
}

// Any language other than "ar" gets the English text.
QString ManagerActivityDetail::pick(const QString& arabic, const QString& english) const
{
    return m_language == u"ar" ? arabic : english;
}

QString ManagerActivityDetail::deviceTitle(const QString& language, const QString& name)
{
    // An empty name, "android" and the value of loginDeviceName() say nothing useful about the
    // device, so all three get the general app title. Any other name is shown as it was stored.
    if (name.isEmpty() || name == u"android" || name == loginDeviceName())
        return language == u"ar" ? u"هاتف — تطبيق Orvex PRO"_s : u"Phone — Orvex PRO app"_s;
    return name;
}

// Redraws everything below the pills from the current state, discarding the previous widgets
// first. Pointers to section widgets therefore don't outlive a call.
void ManagerActivityDetail::rebuild()
{
    const AppColors& c = appColors();
    discardLayoutItems(m_sections);
    // A loaded detail takes precedence over an error: the message is drawn only while nothing has
    // ever loaded, and a failed reload leaves the last good sections in place.
    if (!m_detail) {
        if (m_error.isEmpty()) {
            m_sections->addWidget(new CircularSpinner(24), 0, Qt::AlignHCenter);
        } else {
            auto* error = wrappedTextLabel(m_error, 13.5, 500, c.secondaryText);
            error->setObjectName(u"detailError"_s);
            error->setAlignment(Qt::AlignCenter);
            m_sections->addWidget(error);
        }
        return;
    }
    const ManagerActivity& d = *m_detail;
    qint64 activeDays = 0;
    qint64 totalMinutes = 0;
    QString codes;
    for (const ActivityDay& day : d.days) {
        // A day is active if it has minutes or operations. With days of (12 min, 0 ops), (0 min, 3
        // ops) and (0 min, 0 ops), activeDays ends at 2 and totalMinutes at 12.
        activeDays += day.minutes > 0 || day.ops > 0 ? 1 : 0;
        totalMinutes += day.minutes;
        // One character per day, in list order, for the chart. Operations win over minutes, so the
        // three days (12 min, 0 ops), (0 min, 3 ops) and (0 min, 0 ops) give "120".
        codes += day.ops > 0 ? u'2' : day.minutes < 1 ? u'0' : u'1';
    }
    auto* last30 = sectionHeader(pick(u"آخر 30 يوماً"_s, u"Last 30 days"_s) + u" · "_s + QString::number(activeDays)
        + u' ' + pick(u"يوم نشاط"_s, u"active days"_s) + u" · ≈ "_s + minutesText(m_language, totalMinutes));
    last30->setObjectName(u"daysHeader"_s);
    m_sections->addWidget(last30);
    auto* chart = new ActivityBars(codes, 0, 30);
    chart->setObjectName(u"dayChart"_s);
    m_sections->addWidget(chart);
    // Under the chart, left to right in both languages: the first day, then today.
    auto* ends = new QWidget;
    ends->setLayoutDirection(Qt::LeftToRight);
    auto* eh = new QHBoxLayout(ends);
    eh->setContentsMargins(0, 0, 0, 0);
    // Drops the first five characters, so a day written as 2024-03-07 reads 03-07. The empty check
    // is needed because first() may not be called on an empty list.
    eh->addWidget(plainTextLabel(d.days.isEmpty() ? QString() : d.days.first().day.mid(5), 11, 500, c.secondaryText));
    eh->addStretch(1);
    eh->addWidget(plainTextLabel(pick(u"اليوم"_s, u"Today"_s), 11, 500, c.secondaryText));
    m_sections->addWidget(ends);
    m_sections->addWidget(alignToLanguageStart(wrappedTextLabel(
        pick(u"أخضر = أجرى عمليات · أزرق = فتح التطبيق فقط"_s, u"Green = worked · blue = opened only"_s), 11, 500,
        c.secondaryText)));

    m_sections->addWidget(sectionHeader(pick(u"الأجهزة المسجَّل دخولها"_s, u"Signed-in devices"_s) + u" ("_s
        + QString::number(d.devices.size()) + u")"_s));
    // Stays above the devices across rebuilds until a later sign-out succeeds, so the reason
    // remains readable after its toast has gone.
    if (!m_revokeError.isEmpty()) {
        auto* failed = wrappedTextLabel(m_revokeError, 12.5, 600, c.error);
        failed->setObjectName(u"revokeError"_s);
        m_sections->addWidget(alignToLanguageStart(failed));
    }
    if (d.devices.isEmpty())
        m_sections->addWidget(
            alignToLanguageStart(plainTextLabel(pick(u"لا أجهزة"_s, u"No devices"_s), 12.5, 500, c.secondaryText)));
    for (const SignedInDevice& device : d.devices) {
        auto* card = new QWidget;
        card->setObjectName(u"device-%1"_s.arg(device.id));
        card->setAttribute(Qt::WA_StyledBackground);
        // The selector names this card alone. A bare rule would also apply to the labels and
        // button inside it and give each of them a border.
        card->setStyleSheet(u"#device-%1{background:%2;border:1px solid %3;border-radius:12px;}"_s.arg(
            QString::number(device.id), c.inputFill.name(), c.border.name()));
        auto* h = new QHBoxLayout(card);
        h->setContentsMargins(10, 8, 6, 8);
        auto* glyph = plainTextLabel(QString(iconChar(Icon::smartphone)), 20, 400, c.accent);
        glyph->setFont(iconFont(20));
        h->addWidget(glyph);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        // A device that has never been used since sign-in has no last use, so its sign-in time
        // stands in.
        const std::optional<qint64> used = device.lastUsedAt ? device.lastUsedAt : std::optional(device.createdAt);
        auto* first = plainTextLabel(deviceTitle(m_language, device.name) + u" · "_s
                + pick(u"آخر استخدام"_s, u"last used"_s) + u' ' + agoText(m_language, used, m_reference),
            12.5, 700, c.text);
        first->setObjectName(u"deviceLine"_s);
        // Ignoring the width hint lets the line shrink to the space beside the button and wrap,
        // instead of a long device name widening the card.
        first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        first->setWordWrap(true);
        lines->addWidget(alignToLanguageStart(first));
        lines->addWidget(alignToLanguageStart(plainTextLabel(
            pick(u"دخل عليه في"_s, u"Signed in"_s) + u' ' + stampText(device.createdAt), 11.5, 500, c.secondaryText)));
        h->addLayout(lines, 1);
        auto* out = signOutButton(u"signOut-%1"_s.arg(device.id), pick(u"تسجيل خروج"_s, u"Sign out"_s));
        out->setEnabled(!m_busy);
        // Captures the id by value: `device` refers into m_detail, which a reload replaces.
        connect(out, &QAbstractButton::clicked, this, [this, id = device.id] { detach(revoke(id)); });
        h->addWidget(out);
        m_sections->addWidget(card);
    }
    // With a single device its own button already does this, so the button for all appears from
    // two devices on.
    if (d.devices.size() >= 2) {
        auto* all = signOutButton(u"signOutAll"_s, pick(u"تسجيل خروج من كل الأجهزة"_s, u"Sign out everywhere"_s));
        all->setIcon(glyphIcon(Icon::logout, appColors().error, 18));
        all->setIconSize(QSize(18, 18));
        all->setEnabled(!m_busy);
        // No id means every session of this manager.
        connect(all, &QAbstractButton::clicked, this, [this] { detach(revoke(std::nullopt)); });
        m_sections->addWidget(all, 0, Qt::AlignLeading);
    }
    if (!d.apps.isEmpty()) {
        auto* apps = new QWidget;
        apps->setObjectName(u"installs"_s);
        auto* flow = new FlowRow(apps, 6);
        // At most the first four installs; mid() returns a shorter list whole.
        for (const AppInstall& app : d.apps.mid(0, 4)) {
            // Version 3.2 with build 45 gives "v3.2 (45)"; a missing version gives "v?", and a
            // missing build drops the brackets. The isolate keeps that part in order within Arabic
            // text. Any platform but "ios" is labelled Android.
            const QString text = (app.platform == u"ios" ? u"iOS"_s : u"Android"_s) + u' ' + kLri + u'v'
                + (app.version.isEmpty() ? u"?"_s : app.version)
                + (app.build.isEmpty() ? QString() : u" ("_s + app.build + u')') + kPdi + u" · "_s
                + agoText(m_language, app.updatedAt, m_reference);
            flow->addWidget(activityPill(text, c.text));
        }
        m_sections->addWidget(apps);
    }
    m_sections->addWidget(sectionHeader(pick(u"آخر العمليات"_s, u"Recent operations"_s)));
    if (d.recentOps.isEmpty())
        m_sections->addWidget(alignToLanguageStart(
            plainTextLabel(pick(u"لم يُجرِ أي عملية بعد"_s, u"No operation yet"_s), 12.5, 500, c.secondaryText)));
    for (const RecentOperation& op : d.recentOps) {
        auto* row = new QWidget;
        row->setObjectName(u"recentOp"_s);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(8);
        h->addWidget(activityPill(operationLabel(m_language, op.type), c.accent), 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        QString head = op.subscriber.isEmpty() ? u"—"_s : op.subscriber;
        // An absent, zero or negative amount is left out. Others are rounded to a whole number, so
        // 1499.6 shows as 1500.
        if (op.amount && *op.amount > 0)
            head += u" · "_s + isolated(QString::number(qint64(std::llround(*op.amount))));
        auto* top = plainTextLabel(head, 12.5, 700, c.text);
        top->setObjectName(u"opLine"_s);
        top->setWordWrap(true);
        top->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(alignToLanguageStart(top));
        QString under = activitySystemLabel(m_language, op.system) + u" · "_s
            + (op.source == u"web" ? pick(u"الويب"_s, u"Web"_s) : pick(u"التطبيق"_s, u"App"_s));
        if (!op.actor.isEmpty())
            under += u" · "_s + op.actor;
        lines->addWidget(alignToLanguageStart(plainTextLabel(under, 11, 500, c.secondaryText)));
        h->addLayout(lines, 1);
        h->addWidget(
            plainTextLabel(agoText(m_language, op.at, m_reference), 11, 500, c.secondaryText), 0, Qt::AlignTop);
        m_sections->addWidget(row);
    }
    // Left out altogether when empty, as the installs are, whereas devices and operations show a
    // line saying there are none.
    if (!d.failedLogins.isEmpty()) {
        m_sections->addWidget(sectionHeader(pick(u"محاولات دخول فاشلة"_s, u"Failed sign-ins"_s)));
        auto* failed = new QWidget;
        auto* flow = new FlowRow(failed, 6);
        for (qint64 at : d.failedLogins)
            flow->addWidget(activityPill(stampText(at), c.amber));
        m_sections->addWidget(failed);
    }
}

// Fetches the detail and redraws. It emits answered() for a success, a failure and an outdated
// answer alike, but not if the widget was destroyed while waiting.
QCoro::Task<> ManagerActivityDetail::load()
{
    // The sheet can be closed during the request, so no member may be touched after the wait until
    // this pointer has been checked.
    QPointer<ManagerActivityDetail> self(this);
    // Numbers each load so that only the latest may write. If load 1 is still waiting when a
    // sign-out starts load 2, the counter is 2 and the answer to load 1 is dropped, whichever
    // arrives first.
    const quint64 generation = ++m_generation;
    const AdminApi api(m_clients());
    auto loading = api.managerActivity(m_member.id, m_system);
    const ApiResult<ManagerActivity> result = co_await loading;
    if (!self)
        co_return;
    // An older load's answer would bring back a device just signed out.
    if (generation != m_generation) {
        emit answered();
        co_return;
    }
    if (result.isSuccess()) {
        m_detail = result.value();
        m_error.clear();
    } else {
        // m_detail is left alone here, so earlier data survives a failed reload.
        m_error = result.error().message;
    }
    rebuild();
    emit answered();
}

// Signs out one device, or all of them when tokenId is empty. Cancelling changes nothing and emits
// nothing; a failure emits answered() here, while a success leaves that to the load() it ends
// with.
QCoro::Task<> ManagerActivityDetail::revoke(std::optional<qint64> tokenId)
{
    if (m_busy)
        co_return;
    QPointer<ManagerActivityDetail> self(this);
    const QString name = m_member.name;
    auto asking = showConfirmDialog(this, appColors().error, Icon::logout,
        pick(u"سيحتاج "_s + name + u" إلى تسجيل الدخول من جديد."_s, name + u" will need to sign in again."_s),
        tokenId ? pick(u"تسجيل خروج هذا الجهاز؟"_s, u"Sign this device out?"_s)
                : pick(u"تسجيل خروج من كل الأجهزة؟"_s, u"Sign out everywhere?"_s),
        pick(u"تسجيل خروج"_s, u"Sign out"_s));
    // The dialog is awaited first and the pointer checked after it, since the widget may have gone
    // while the question was open.
    if (!co_await asking || !self)
        co_return;
    // Set only after confirmation, so a cancelled dialog has nothing to undo. The rebuild that
    // follows is what disables the buttons on screen.
    m_busy = true;
    rebuild();
    const AdminApi api(m_clients());
    auto revoking = api.revokeManagerSessions(m_member.id, tokenId);
    const ApiResult<qint64> result = co_await revoking;
    if (!self)
        co_return;
    // Must be cleared before either rebuild below, or the new buttons would be created disabled.
    m_busy = false;
    if (result.isFailure()) {
        m_revokeError = result.error().message;
        showToast(m_revokeError, ToastType::error);
        rebuild();
        emit answered();
        co_return;
    }
    m_revokeError.clear();
    showToast(pick(u"تم تسجيل الخروج"_s, u"Signed out"_s), ToastType::success);
    // Enables the buttons again and removes an old error at once, still with the previous device
    // list; the reload then replaces that list.
    rebuild();
    auto reloading = load();
    co_await reloading;
}

// Opens the detail in a modal bottom sheet and finishes when the sheet's task does. The arguments
// are taken by value and moved into the widget, so the caller need not keep them alive.
QCoro::Task<> openManagerActivityDetail(QWidget* context, ActivityMember member, qint64 reference, QString system,
    QString language, ManagerActivityDetail::ClientSource clients)
{
    auto* detail = new ManagerActivityDetail(
        std::move(member), reference, std::move(system), std::move(language), std::move(clients));
    auto* scroll = new QScrollArea;
    // The detail follows the viewport's width, so its labels and pill rows wrap to the sheet and
    // only vertical scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    detail->setAutoFillBackground(false);
    // The scroll area takes ownership of the detail, which is therefore destroyed with it.
    scroll->setWidget(detail);
    auto* frame = new BottomSheetFrame;
    frame->setExtent({0.86, 0.5, 0.95});
    frame->setContent(scroll, scroll);
    auto showing = showModalBottomSheet(context, frame);
    co_await showing;
}

} // namespace orvex
