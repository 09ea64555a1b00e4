/*
 * Lets the user compose a support ticket for Earthlink and sends it after a confirmation. Building
 * the page starts load(), which fetches the departments and preselects the first one with its
 * first kind. From then on the handlers change the members (choice, photos, error, sending flag)
 * and call render(), which brings the widgets into line with them; the handlers don't touch the
 * chips or thumbs directly. The three coroutines hold a QPointer to the page across their waits,
 * because it may be closed meanwhile. While m_sending is set, choices and photo buttons are
 * disabled and the matching handlers return at once.
 */
#include "app/earthlink/ui/el_new_ticket_page.h"

#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_tickets.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/flow_row.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/platform/plugin_registry.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Thumbs and source tiles share this side so that they line up in one flow. AttachmentSourceButton
// paints its icon and label at fixed heights chosen for 84, so a new size means new offsets there.
constexpr int kTicketTile = 84;

// A department or kind: bold label, filled with the accent when chosen, a thin border otherwise.
class TicketChoiceChip final : public QAbstractButton
{
public:
    TicketChoiceChip(const QString& label, bool chosen, QWidget* parent) : QAbstractButton(parent), m_chosen(chosen)
    {
        setText(label);
        setFont(appFont(13, 700));
        setCursor(Qt::PointingHandCursor);
        // The colours are read from appColors() on each paint, so a theme change needs nothing but
        // a repaint.
        repaintOnThemeChange(this);
    }
    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // The text gets 14 px on each side: a label 60.7 px wide is cut to 60 and gives a chip 88
        // px wide. The height is the same for every label.
        return {int(fm.horizontalAdvance(text())) + 28, 36};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the 1 px border wholly inside the widget and on the pixel
        // grid, so it is drawn sharp and not cut at the edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(m_chosen ? QPen(Qt::NoPen) : QPen(c.border, 1));
        p.setBrush(m_chosen ? c.accent : QColor(Qt::transparent));
        if (!isEnabled())
            p.setOpacity(0.6);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(m_chosen ? c.onAccent : c.text);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Fixed at construction: another choice does not flip this flag, it makes renderChoices()
    // build new chips.
    bool m_chosen;
};

// "Gallery" or "Camera": an 84 px tile with the icon over the label.
class AttachmentSourceButton final : public QAbstractButton
{
public:
    AttachmentSourceButton(Icon icon, const QString& label, QWidget* parent) : QAbstractButton(parent), m_icon(icon)
    {
        setText(label);
        setFixedSize(kTicketTile, kTicketTile);
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            p.setOpacity(0.5);
        p.setPen(QPen(c.border, 1));
        p.setBrush(underMouse() ? style::withAlpha(c.text, 0.04) : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Across, the icon is centred: (84 - 26) / 2 = 29. Down, it covers 18 to 44, which leaves
        // a gap before the label's strip from 50 to 72.
        paintIcon(p, QRect((width() - 26) / 2, 18, 26, 26), m_icon, c.secondaryText, 26);
        p.setFont(appFont(11.5, 700));
        p.setPen(c.secondaryText);
        p.drawText(QRect(2, 50, width() - 4, 22), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // paintEvent() picks its fill from underMouse(), so entering and leaving must each ask for
        // a repaint or the hover tint would lag behind the pointer.
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    Icon m_icon;
};

// An attached photo, cropped to fill its square, with a round remove button at its top corner.
class TicketPhotoThumb final : public QWidget
{
public:
    TicketPhotoThumb(const QString& path, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kTicketTile, kTicketTile);
        QImageReader reader(path);
        // Applies the rotation stored in the file, so that a photo taken with the phone held
        // upright is not shown on its side. It works after scaling, so the size read below is the
        // unrotated one.
        reader.setAutoTransform(true);
        // Decoded at a width of 240, never at the photo's own size.
        const QSize size = reader.size();
        // A 4000 x 3000 photo is decoded at 240 x 180, since 3000 * 240 / 4000 = 180. A very wide
        // strip of 10000 x 20 would come to height 0, which the max lifts to 1. Narrower photos,
        // and files whose size cannot be read, are left to decode as they are.
        if (size.isValid() && size.width() > 240)
            reader.setScaledSize(QSize(240, std::max(1, size.height() * 240 / size.width())));
        m_image = reader.read();
        m_remove = new IconButton(Icon::close, 14, this);
        m_remove->setObjectName(u"removePhoto"_s);
        m_remove->setDiameter(24);
        m_remove->setColor(Qt::white);
        repaintOnThemeChange(this);
    }
    QAbstractButton* removeButton() const { return m_remove; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The button sits 4 px from the top and from the trailing edge: x is 84 - 28 = 56 left to
        // right, and visualRect mirrors it to 4 in a right-to-left layout.
        m_remove->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 28, 4, 24, 24)));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        p.setClipPath(clip);
        p.fillRect(rect(), appColors().inputFill);
        // A file that could not be decoded leaves a null image; the tile then shows only the plain
        // fill, and its remove button still works.
        if (!m_image.isNull()) {
            // The image grows until it covers the square, and the clip cuts what sticks out. 240 x
            // 180 becomes 112 x 84, placed at x = -14, so 14 px are lost on the left and on the
            // right.
            const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
            const QRectF target(
                (width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
            p.drawImage(target, m_image);
        }
        // The remove button's dark disc.
        p.setClipping(false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        // Drawn by the thumb, not by the button: a child paints after its parent, so the cross
        // lands on top of the disc. Using the button's geometry keeps the disc under it in both
        // layout directions.
        p.drawEllipse(m_remove->geometry());
    }

private:
    // Decoded once in the constructor, so repainting never goes back to the file.
    QImage m_image;
    IconButton* m_remove;
};

QLabel* ticketSection(const QString& title, QWidget* parent)
{
    QLabel* label = plainTextLabel(title, 13.5, 800, appColors().text, parent);
    alignToLanguageStart(label);
    return label;
}

// Replaces the one child of `holder` with a fresh flow of widgets.
QWidget* refillFlow(QWidget* holder)
{
    // The cast is unchecked, so `holder` must come from flowHolder(), which gives it this kind of
    // layout.
    auto* column = static_cast<QVBoxLayout*>(holder->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once so that the old flow does not show beside the new one. Deletion has
            // to wait for the event loop, because the rebuild is often started by a click on a
            // chip or button inside this very flow, and that button is still emitting its signal.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller. Deleting it does not delete the
        // widget it held.
        delete item;
    }
    auto* flow = new QWidget(holder);
    column->addWidget(flow);
    return flow;
}

QWidget* flowHolder(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// The error box: the error colour at 10 % inside a border of it at 30 %.
class TicketErrorBox final : public QWidget
{
public:
    explicit TicketErrorBox(QWidget* parent) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor red = elBadRed();
        p.setPen(QPen(style::withAlpha(red, 0.30), 1));
        p.setBrush(style::withAlpha(red, 0.10));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// Used for the gallery and the camera alike, so both sources ask for photos under the same
// options.
ImagePickOptions ticketPhotoOptions()
{
    return ImagePickOptions{1800, 1800, 85};
}

// The title is passed to the base as an empty string and set in the body, because text() reads
// m_lang, which is initialised only after the base class.
NewTicketPage::NewTicketPage(TicketClientSource client, QWidget* parent)
    : PageFrame(QString(), parent), m_client(std::move(client)), m_lang(languageCodeOf())
{
    setObjectName(u"elNewTicketPage"_s);
    setTitle(text(u"تذكرة جديدة"_s, u"New ticket"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    const AppColors& c = appColors();

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    m_loading = new QWidget(body);
    auto* loadingColumn = new QVBoxLayout(m_loading);
    m_spinner = new CircularSpinner(26, 2.4, m_loading);
    loadingColumn->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The spinner and the scroll area both have stretch 1, but render() shows only one of them at
    // a time. A hidden widget takes no room, so the visible one fills the page.
    bodyColumn->addWidget(m_loading, 1);

    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(u"newTicketScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 10, 18, 18);
    column->setSpacing(10);
    m_cannotOpen
        = wrappedTextLabel(text(u"لا يمكن فتح تذاكر من حسابك الآن."_s, u"Your account cannot open tickets now."_s), 14,
            600, c.secondaryText, content);
    m_cannotOpen->setObjectName(u"cannotOpen"_s);
    m_cannotOpen->setAlignment(Qt::AlignCenter);
    column->addWidget(m_cannotOpen);

    m_form = new QWidget(content);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    form->addWidget(ticketSection(text(u"القسم"_s, u"Department"_s), m_form));
    m_departmentChips = flowHolder(m_form);
    m_departmentChips->setObjectName(u"departmentChips"_s);
    form->addWidget(m_departmentChips);
    form->addWidget(ticketSection(text(u"نوع التذكرة"_s, u"Kind"_s), m_form));
    m_kindChips = flowHolder(m_form);
    m_kindChips->setObjectName(u"kindChips"_s);
    form->addWidget(m_kindChips);
    form->addWidget(ticketSection(text(u"التفاصيل"_s, u"Details"_s), m_form));
    m_subject = new BoxedTextField(text(u"العنوان"_s, u"Subject"_s), std::nullopt, 1, m_form);
    m_subject->setObjectName(u"ticketSubject"_s);
    m_subject->setHint(text(u"مثال: انقطاع متكرر عند مشترك"_s, u"e.g. a subscriber keeps dropping"_s));
    // The field itself stops longer subjects, typed or pasted, so sendTicket() has only a blank
    // one to refuse. The description gets no such limit here.
    m_subject->lineEdit()->setMaxLength(kTicketSubjectMaxLength);
    form->addWidget(m_subject);
    form->addSpacing(4);
    m_description = new BoxedTextField(text(u"الوصف"_s, u"Description"_s), std::nullopt, 5, m_form);
    m_description->setObjectName(u"ticketDescription"_s);
    m_description->setHint(text(
        u"اكتب المشكلة أو الطلب، ويوزر المشترك إن وُجد"_s, u"Describe it, with the subscriber's username if any"_s));
    form->addWidget(m_description);
    form->addWidget(ticketSection(text(u"صور (اختياري)"_s, u"Photos (optional)"_s), m_form));
    m_photos = flowHolder(m_form);
    m_photos->setObjectName(u"ticketPhotos"_s);
    form->addWidget(m_photos);
    column->addWidget(m_form);

    m_errorBox = new TicketErrorBox(content);
    m_errorBox->setObjectName(u"ticketErrorBox"_s);
    auto* errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setContentsMargins(12, 10, 12, 10);
    m_errorLabel = wrappedTextLabel(QString(), 13, 700, elBadRed(), m_errorBox);
    m_errorLabel->setObjectName(u"ticketError"_s);
    alignToLanguageStart(m_errorLabel);
    errorColumn->addWidget(m_errorLabel);
    column->addWidget(m_errorBox);
    // Takes the spare height when the form is shorter than the view, so the fields stay at the top
    // instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(content);
    bodyColumn->addWidget(scroll, 1);

    m_send = new GradientButton(text(u"إرسال التذكرة"_s, u"Send the ticket"_s), body);
    m_send->setObjectName(u"sendTicket"_s);
    m_send->setIconGlyph(Icon::send);
    m_send->setColors(QList<QColor>{c.accent, c.accent});
    connect(m_send, &QAbstractButton::clicked, this, [this] { detach(sendTicket()); });
    auto* bottom = new QWidget(body);
    auto* bottomRow = new QVBoxLayout(bottom);
    bottomRow->setContentsMargins(18, 8, 18, 16);
    bottomRow->addWidget(m_send);
    bodyColumn->addWidget(bottom);
    m_scrollArea = scroll;
    m_bottom = bottom;
    setBody(body);
    // render() uses nearly all the widgets made above, so it must come after the last of them is
    // assigned. With m_departments still unset, this first call shows the spinner.
    render();
    detach(load());
}

QString NewTicketPage::text(const QString& arabic, const QString& english) const
{
    // Arabic for the code "ar" alone; any other language gets the English wording.
    return m_lang == u"ar"_s ? arabic : english;
}

QAbstractButton* NewTicketPage::sendButton() const
{
    return m_send;
}

// Reads the departments and resets the choice. With no client, or when the reading throws, the
// reason goes to m_error and the page ends up without a form.
QCoro::Task<> NewTicketPage::load()
{
    m_error.clear();
    render();
    // The source is asked at the time of use, here and again in sendTicket(), rather than keeping
    // a client in the page. It may be unset or return none.
    const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
    QPointer<NewTicketPage> guard(this);
    QList<JsonObject> offered;
    QString failure;
    if (!client) {
        failure = text(u"جلسة إيرثلنك غير متاحة."_s, u"The Earthlink session is not available."_s);
    } else {
        try {
            auto reading = fetchTicketCategories(client);
            offered = openableDepartments(co_await reading);
        } catch (const EarthlinkError& e) {
            failure = e.message;
        } catch (const std::exception&) {
            failure = text(u"تعذّر تحميل الأقسام."_s, u"Could not load the departments."_s);
        }
    }
    // The page may have been closed during the wait. The guard lives in the coroutine's own frame,
    // so it can be tested without touching the page; no member may be used before this check.
    if (!guard)
        co_return;
    // A failure stores an empty list, not an unset one: render() takes unset as still loading, and
    // the spinner would never give way to the error.
    m_departments = failure.isEmpty() ? offered : QList<JsonObject>();
    m_error = failure;
    // The old department and kind belong to the previous list, so they are dropped before the
    // first entry of the new one is chosen.
    m_department.reset();
    m_kind.reset();
    if (!m_departments->isEmpty())
        chooseDepartment(0);
    render();
}

void NewTicketPage::chooseDepartment(int index)
{
    if (m_sending || !m_departments || index < 0 || index >= m_departments->size())
        return;
    m_department = m_departments->at(index);
    const QList<JsonObject> kinds = openableTicketKinds(*m_department);
    // A kind belongs to its department, so changing the department always replaces it with the new
    // one's first kind. If there are none it stays unset, and sendTicket() then asks for a choice.
    m_kind = kinds.isEmpty() ? std::nullopt : std::optional<JsonObject>(kinds.first());
    render();
}

void NewTicketPage::chooseKind(int index)
{
    if (m_sending || !m_department)
        return;
    // Must be the same call that renderChoices() makes, since `index` is the position of a chip in
    // that list.
    const QList<JsonObject> kinds = openableTicketKinds(*m_department);
    if (index < 0 || index >= kinds.size())
        return;
    m_kind = kinds.at(index);
    render();
}

void NewTicketPage::removePhoto(int index)
{
    if (m_sending || index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    // Removal shifts the later photos: without the first of three, the second becomes index 0. The
    // buttons carry the index they were built with, so they have to be rebuilt before the next
    // click.
    render();
}

// Despite its name, this adds one photo: it has the platform's picker fetch one from `source` and
// appends the returned path. Problems are shown as a toast and leave the page's error box alone.
QCoro::Task<> NewTicketPage::afterTicketSent(ImageSource source)
{
    if (m_sending || m_attachments.size() >= kMaxTicketPhotos)
        co_return;
    FileSelection* files = pluginRegistry().find<FileSelection>();
    if (!files) {
        showToast(PlatformError::unavailable().message, ToastType::error);
        co_return;
    }
    QPointer<NewTicketPage> guard(this);
    auto picking = files->pickImage(source, ticketPhotoOptions());
    const PlatformResult<std::optional<QString>> picked = co_await picking;
    if (!guard)
        co_return;
    if (!picked.ok()) {
        showToast(picked.error().message, ToastType::error);
        co_return;
    }
    // A cancelled pick changes nothing.
    if (!picked.value() || m_attachments.size() >= kMaxTicketPhotos)
        co_return;
    // The limit was tested again after the wait, since another pick may have taken the last place
    // in between. There is no test for duplicates: the same path picked twice is attached twice.
    m_attachments.append(*picked.value());
    render();
}

// Checks the form, asks for confirmation, then sends. A failed check or an EarthlinkError ends in
// the error box with the text and photos kept, so the user can correct them and try again.
QCoro::Task<> NewTicketPage::sendTicket()
{
    if (m_sending)
        co_return;
    const QString subject = m_subject->text().trimmed();
    const QString description = m_description->text().trimmed();
    // The first failing check wins, so one message is shown at a time. A subject of spaces only
    // has been trimmed to nothing and counts as missing.
    QString failed;
    if (!m_department || !m_kind)
        failed = text(u"اختر القسم ونوع التذكرة."_s, u"Choose the department and kind."_s);
    else if (subject.isEmpty())
        failed = text(u"اكتب عنوان التذكرة."_s, u"Type the subject."_s);
    else if (description.isEmpty())
        failed = text(u"اكتب تفاصيل المشكلة أو الطلب."_s, u"Type the details."_s);
    if (!failed.isEmpty()) {
        m_error = failed;
        render();
        co_return;
    }
    // Copied before the wait, so the ticket goes to the department named in the confirmation,
    // whatever the members hold when the answer comes.
    const JsonObject department = *m_department;
    const JsonObject kind = *m_kind;
    const QString name = readJsonString(department, {"name"});
    QPointer<NewTicketPage> guard(this);
    auto asking = showElConfirmSheet(this, text(u"إرسال"_s, u"Send"_s),
        text(u"ستصل إلى "_s + name + u" في إيرثلنك."_s, u"It goes to Earthlink's "_s + name + u"."_s), Icon::send,
        text(u"إرسال التذكرة؟"_s, u"Send the ticket?"_s), appColors().accent);
    const bool confirmed = co_await asking;
    if (!confirmed || !guard)
        co_return;
    const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    // Set before render(), which reads it to lock the fields, chips and photo buttons and to show
    // the main button as busy.
    m_sending = true;
    m_error.clear();
    render();
    NewTicket ticket;
    ticket.subject = subject;
    ticket.description = description;
    ticket.kindId = readJsonInt(kind, {"id"}).value_or(0);
    ticket.departmentId = ticketDepartmentIdFor(department, kind);
    ticket.photos = m_attachments;
    try {
        auto sending = createTicket(client, ticket);
        co_await sending;
        // The ticket has been sent whether or not the page still exists; without it, only the
        // toast and the closing are skipped. m_sending is left set on this path, so the form stays
        // locked while the page closes.
        if (guard) {
            showToast(text(u"أُرسلت التذكرة إلى دعم إيرثلنك"_s, u"Ticket sent to Earthlink support"_s));
            closeRoute(this, true);
        }
        co_return;
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        m_error = e.message;
    }
    m_sending = false;
    render();
}

void NewTicketPage::renderChoices()
{
    QWidget* departments = refillFlow(m_departmentChips);
    auto* departmentFlow = new FlowRow(departments, 8);
    if (m_departments)
        for (qsizetype i = 0; i < m_departments->size(); ++i) {
            const JsonObject& d = m_departments->at(i);
            // m_department is a copy of an entry in this list, so comparing whole objects finds
            // it. Two identical entries would both appear chosen.
            auto* chip = new TicketChoiceChip(ticketItemName(d), m_department && *m_department == d, departments);
            chip->setObjectName(u"department-"_s + QString::number(i));
            chip->setEnabled(!m_sending);
            connect(chip, &QAbstractButton::clicked, this, [this, i] { chooseDepartment(int(i)); });
            departmentFlow->addWidget(chip);
        }
    QWidget* kinds = refillFlow(m_kindChips);
    auto* kindFlow = new FlowRow(kinds, 8);
    const QList<JsonObject> offered = m_department ? openableTicketKinds(*m_department) : QList<JsonObject>();
    // Kinds are compared by id, not as whole objects: with ids 4 and 7 and a chosen 7, only the
    // second chip is filled.
    const std::optional<qint64> chosen = m_kind ? readJsonInt(*m_kind, {"id"}) : std::nullopt;
    for (qsizetype i = 0; i < offered.size(); ++i) {
        // The test of m_kind matters: without it, a kind lacking a readable id would equal the
        // empty `chosen` and look selected when nothing is.
        const bool selected = m_kind && readJsonInt(offered[i], {"id"}) == chosen;
        auto* chip = new TicketChoiceChip(ticketItemName(offered[i]), selected, kinds);
        chip->setObjectName(u"kind-"_s + QString::number(i));
        chip->setEnabled(!m_sending);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { chooseKind(int(i)); });
        kindFlow->addWidget(chip);
    }
}

// Shows the thumbs in the order they were attached, followed by the source tiles. Every call
// builds new thumbs, and each of those reads its photo file again.
void NewTicketPage::renderPhotos()
{
    QWidget* photos = refillFlow(m_photos);
    auto* flow = new FlowRow(photos, 8);
    for (qsizetype i = 0; i < m_attachments.size(); ++i) {
        auto* thumb = new TicketPhotoThumb(m_attachments[i], photos);
        thumb->setObjectName(u"photo-"_s + QString::number(i));
        thumb->removeButton()->setEnabled(!m_sending);
        connect(thumb->removeButton(), &QAbstractButton::clicked, this, [this, i] { removePhoto(int(i)); });
        flow->addWidget(thumb);
    }
    // At the limit the two source tiles disappear; removing a photo brings them back through the
    // next render().
    if (m_attachments.size() < kMaxTicketPhotos) {
        const QList<std::tuple<Icon, QString, ImageSource, QString>> sources
            = {{Icon::image, text(u"المعرض"_s, u"Gallery"_s), ImageSource::Gallery, u"gallery"_s},
                {Icon::photoCamera, text(u"الكاميرا"_s, u"Camera"_s), ImageSource::Camera, u"camera"_s}};
        for (const auto& [icon, label, source, name] : sources) {
            auto* tile = new AttachmentSourceButton(icon, label, photos);
            tile->setObjectName(u"photoSource-"_s + name);
            tile->setEnabled(!m_sending);
            connect(tile, &QAbstractButton::clicked, this, [this, source] { detach(afterTicketSent(source)); });
            flow->addWidget(tile);
        }
    }
}

// Shows one of three states: the spinner until a list is set, the form with the send button when
// there are departments, or a message when the list is empty. The text fields are only enabled or
// disabled, never rebuilt, so what was typed survives.
void NewTicketPage::render()
{
    const bool loaded = m_departments.has_value();
    const bool offered = loaded && !m_departments->isEmpty();
    m_loading->setVisible(!loaded);
    m_scrollArea->setVisible(loaded);
    // An empty list also follows a failed load, so this line appears only without an error;
    // otherwise it would blame the account for a failed connection.
    m_cannotOpen->setVisible(loaded && !offered && m_error.isEmpty());
    m_form->setVisible(offered);
    m_bottom->setVisible(offered);
    m_subject->setEnabled(!m_sending);
    m_description->setEnabled(!m_sending);
    m_errorLabel->setText(m_error);
    m_errorBox->setVisible(!m_error.isEmpty());
    m_send->setBusy(m_sending);
    if (offered) {
        renderChoices();
        renderPhotos();
    }
}

} // namespace orvex
