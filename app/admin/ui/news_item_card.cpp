/*
 * Shows a news item in two forms: a list card with the title and body cut to a few lines, and a
 * full page that the card pushes when tapped. Card and page each hold a copy of the item, so
 * neither depends on the list it came from. Both build their chips and link buttons from the same
 * helpers, and a press on a link runs openNewsLink as a detached coroutine. The page's picture is
 * a widget that fetches its own image, takes no height until one has been decoded, and cancels the
 * request if it is destroyed first.
 */
#include "app/admin/ui/news_item_card.h"

#include "app/admin/announcement_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/net/backend_client.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString newsTitle(const ElNewsItem& item)
{
    // Only a truly empty title falls back to the general word; one made of spaces is shown as it
    // is.
    return item.title.isEmpty() ? pickByLanguage(u"إعلان"_s, u"Announcement"_s) : item.title;
}

QString newsLinkLabel(const ElNewsItem& item)
{
    return item.linkTitle.isEmpty() ? pickByLanguage(u"فتح الرابط"_s, u"Open the link"_s) : item.linkTitle;
}

QLabel* newsChip(const QString& text, const QColor& colour)
{
    QLabel* chip = plainTextLabel(text, 11, 800, colour);
    // The name is written as HexArgb because the default form drops the alpha. The background
    // would then be the solid text colour and the words would vanish into it.
    chip->setStyleSheet(
        u"background:%1;border-radius:8px;padding:2px 8px"_s.arg(style::withAlpha(colour, 0.14).name(QColor::HexArgb)));
    return chip;
}

QLabel* leftToRight(QLabel* label)
{
    // An explicit direction stops the label from inheriting a right-to-left one from its parent.
    // The same label is returned so that calls can be nested.
    label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

// The picture of a news page, fetched from its address: the width filled, cropped to cover,
// rounded; nothing in its place while loading or when it fails.
class NewsPicture final : public QWidget
{
public:
    explicit NewsPicture(const QString& address, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"newsPicture"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // No height is taken until a picture has been decoded, so a slow or failed fetch leaves no
        // blank box on the page.
        setFixedHeight(0);
        QNetworkReply* reply = startPlainGet(QUrl(address));
        m_reply = reply;
        QPointer<NewsPicture> self(this);
        // With the widget as context, the connection is dropped when the widget goes; the QPointer
        // is a second guard for the same case.
        connect(reply, &QNetworkReply::finished, this, [self, reply] {
            // The reply is still emitting its signal here, so its deletion has to wait for the
            // event loop. This comes before the early returns so that none of them leaks it.
            reply->deleteLater();
            if (!self)
                return;
            // Cleared so that the destructor does not abort a reply that is already finished and
            // due for deletion.
            self->m_reply = nullptr;
            // Tells a watcher that the fetch is over, whether a picture came or not.
            self->setProperty("settled", true);
            QPixmap picture;
            // The body is read and decoded only after a fetch without error. Data that is no image
            // makes loadFromData return false, and the height then stays 0.
            if (reply->error() != QNetworkReply::NoError || !picture.loadFromData(reply->readAll()))
                return;
            self->m_picture = picture;
            self->setFixedHeight(190);
            self->update();
        });
    }

    // A fetch still under way ends with the page.
    ~NewsPicture() override
    {
        if (!m_reply)
            return;
        // Disconnecting has to come before abort(), because abort() emits finished and would run
        // the handler on a widget that is half destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_picture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        // The clip does two jobs: it rounds the corners and cuts off whatever the scaled picture
        // has beyond the widget.
        p.setClipPath(clip);
        // The picture is scaled until it covers both sides, then centred. A 400 by 400 picture in
        // a 380 by 190 widget becomes 380 by 380 and is drawn from y = (190 - 380) / 2 = -95, so
        // 95 pixels are lost at the top and at the bottom.
        const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(
            (width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
        p.drawPixmap(target, m_picture);
    }

private:
    QPixmap m_picture;
    QPointer<QNetworkReply> m_reply;
};

// `full` chooses between the page's wide gradient button and the card's flat text button. Both
// capture the link by value, since `item` is a reference that may be gone by the time of the
// press, and both use `owner` as context so that the connection ends with it.
void addLinkButton(QVBoxLayout* column, QWidget* owner, const ElNewsItem& item, bool full)
{
    const QColor alert = appColors().alert;
    if (full) {
        auto* button = new GradientButton(newsLinkLabel(item));
        button->setObjectName(u"newsOpenLink"_s);
        button->setColors(QList<QColor>{alert, alert});
        button->setIconGlyph(Icon::link);
        QObject::connect(
            button, &QAbstractButton::clicked, owner, [owner, link = item.link] { detach(openNewsLink(owner, link)); });
        column->addWidget(button);
        return;
    }
    // A "&" of the panel's title is text, not a mnemonic.
    auto* button = new QPushButton(
        QString(iconChar(Icon::link)) + u"  "_s + QString(newsLinkLabel(item)).replace(u"&"_s, u"&&"_s));
    button->setObjectName(u"newsLink"_s);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"color:%1;font-weight:800;text-align:left;border:none"_s.arg(alert.name()));
    QObject::connect(
        button, &QAbstractButton::clicked, owner, [owner, link = item.link] { detach(openNewsLink(owner, link)); });
    // Aligned to the leading edge, the button is not stretched across the row, and the space
    // beside it still counts as a tap on the card.
    column->addWidget(button, 0, Qt::AlignLeading);
}

} // namespace

// The address is taken by value because the coroutine can outlive its caller's string. A refused
// address, an absent launcher and a launcher that answers false all leave `opened` false and end
// in the same toast.
QCoro::Task<> openNewsLink(QWidget* context, QString address)
{
    QPointer<QWidget> shown(context);
    // Strict parsing makes a malformed address invalid instead of repairing it, so surrounding
    // spaces are trimmed first.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    bool opened = false;
    if (isOpenableLink(url)) {
        if (UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>()) {
            auto opening = launcher->open(url, LaunchMode::InAppBrowserView);
            opened = co_await opening;
        }
    }
    // The context may have been destroyed or hidden during the wait; a user who has moved on gets
    // no toast.
    if (!opened && shown && shown->isVisible())
        showToast(pickByLanguage(u"تعذّر فتح الصفحة."_s, u"Could not open the page."_s), ToastType::error);
}

NewsItemCard::NewsItemCard(const ElNewsItem& item, bool isNew, QWidget* parent) : QWidget(parent), m_item(item)
{
    setObjectName(u"newsCard-"_s + QString::number(item.id));
    setCursor(Qt::PointingHandCursor);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    // The card is painted 12 short of the bottom: the space below it.
    column->setContentsMargins(16, 14, 16, 14 + 12);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    const QColor tone = item.pinned ? c.amber : c.error;
    auto* disc = new QLabel;
    disc->setFixedSize(38, 38);
    disc->setStyleSheet(u"background:%1;border-radius:19px"_s.arg(style::withAlpha(tone, 0.14).name(QColor::HexArgb)));
    auto* mark = new IconLabel(item.pinned ? Icon::pushPin : Icon::campaign, 20, disc);
    mark->setColor(tone);
    // Centres the 20-pixel mark in the 38-pixel disc: (38 - 20) / 2 = 9 on each side.
    mark->setGeometry(9, 9, 20, 20);
    head->addWidget(disc, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* title = alignToLanguageStart(wrappedTextLabel(newsTitle(item), 15, 900, c.text));
    title->setObjectName(u"newsTitle"_s);
    // Room for four lines and 4 pixels more: a line spacing of 20 gives at most 84. A longer title
    // is cut here and is whole on the page.
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 4 + 4);
    texts->addWidget(title);
    texts->addWidget(alignToLanguageStart(leftToRight(plainTextLabel(item.shortDate, 12, 600, c.secondaryText))));
    head->addLayout(texts, 1);
    // One chip at most, and "New" wins. A new item that is also pinned still shows its pin through
    // the amber disc.
    if (isNew) {
        QLabel* chip = newsChip(pickByLanguage(u"جديد"_s, u"New"_s), c.success);
        chip->setObjectName(u"newsNew"_s);
        head->addWidget(chip, 0, Qt::AlignTop);
    } else if (item.pinned) {
        QLabel* chip = newsChip(pickByLanguage(u"مثبّت"_s, u"Pinned"_s), c.amber);
        chip->setObjectName(u"newsPinned"_s);
        head->addWidget(chip, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    if (!item.body.isEmpty()) {
        column->addSpacing(10);
        QLabel* body = alignToLanguageStart(wrappedTextLabel(item.body, 13.5, 500, c.text));
        body->setObjectName(u"newsBody"_s);
        body->setMaximumHeight(int(QFontMetrics(body->font()).lineSpacing() * 8) + 4);
        column->addWidget(body);
    }
    // The prefix only decides whether a button appears; the full check of the address waits for
    // the press, in openNewsLink.
    if (item.link.startsWith(u"http"_s)) {
        column->addSpacing(6);
        addLinkButton(column, this, item, false);
    }
    // paintEvent reads the colours afresh, so a repaint is enough to bring the card's fill and
    // border into the new theme.
    repaintOnThemeChange(this);
}

void NewsItemCard::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press dragged off the card and released outside does nothing. The bounds are the whole
    // widget's, with the space below the painted card included.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The page is created only once a navigator is known, so no page is left without an owner.
    if (AppNavigator* navigator = rootNavigator())
        detach(navigator->push(new NewsItemPage(m_item)));
}

void NewsItemCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    // The half pixels centre the 1-pixel border on whole pixels, and 12 more at the bottom leave
    // the gap between cards: a widget 100 high is painted from 0.5 to 87.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -12.5), 18, 18);
}

NewsItemPage::NewsItemPage(const ElNewsItem& item, QWidget* parent)
    : PageFrame(pickByLanguage(u"خبر"_s, u"News"_s), parent), m_item(item)
{
    setObjectName(u"newsPage"_s);
    // When the page was not opened as a route there is nothing to close, and it hides itself
    // instead.
    connect(this, &PageFrame::backRequested, this, [this] {
        if (!closeRoute(this))
            hide();
    });
    const AppColors& c = appColors();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    auto* outer = new QVBoxLayout(inner);
    outer->setContentsMargins(14, 4, 14, 28);
    auto* card = new AppCard;
    card->setPadding(QMargins(16, 16, 16, 16));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(0);
    if (item.pinned) {
        QLabel* chip = newsChip(pickByLanguage(u"مثبّت"_s, u"Pinned"_s), c.amber);
        chip->setObjectName(u"newsPinned"_s);
        column->addWidget(chip, 0, Qt::AlignLeading);
        column->addSpacing(10);
    }
    QLabel* title = alignToLanguageStart(wrappedTextLabel(newsTitle(item), 17, 900, c.text));
    title->setObjectName(u"newsTitle"_s);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(title);
    column->addSpacing(6);
    QLabel* date = leftToRight(plainTextLabel(item.longDate, 12.5, 600, c.secondaryText));
    column->addWidget(date, 0, Qt::AlignTrailing);
    if (item.image.startsWith(u"http"_s)) {
        column->addSpacing(12);
        column->addWidget(new NewsPicture(item.image));
    }
    column->addSpacing(14);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background:%1"_s.arg(c.border.name()));
    column->addWidget(divider);
    column->addSpacing(14);
    // A dash stands in for an empty body, so that the space under the divider is not blank.
    QLabel* body = alignToLanguageStart(wrappedTextLabel(item.body.isEmpty() ? u"—"_s : item.body, 14.5, 500, c.text));
    body->setObjectName(u"newsBody"_s);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(body);
    if (item.link.startsWith(u"http"_s)) {
        column->addSpacing(14);
        addLinkButton(column, this, item, true);
    }
    outer->addWidget(card);
    // The scroll area stretches its content to the viewport; this takes up the spare height and
    // keeps a short card at the top.
    outer->addStretch(1);
    scroll->setWidget(inner);
    setBody(scroll);
}

} // namespace orvex
