/*
 * Builds a centred full-page notice with up to three buttons, and a plain waiting page with a
 * spinner. The gate's constructor creates the text labels and buttons without wording, connects
 * them and ends with retranslate(), which fills in the words for the chosen panel and the current
 * language. Language and theme changes run retranslate() again, so wording and label colours are
 * set in one place. Button clicks go to the callbacks in m_actions.
 */
#include "app/earthlink/ui/el_collector_gate.h"

#include "app/base/texts.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Starts from the page's current palette, so the other colour roles survive, and sets the
// background once now and again after a theme change. The page is also the connection's context:
// Qt drops the connection when the page is destroyed, so the captured pointer is not used after
// that.
void fillPage(QWidget* page)
{
    page->setAutoFillBackground(true);
    const auto paint = [page] {
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, appColors().pageBackground);
        page->setPalette(palette);
    };
    paint();
    QObject::connect(&AppTheme::instance(), &AppTheme::themeChanged, page, paint);
}

} // namespace

ElCollectorGate::ElCollectorGate(Actions actions, QWidget* parent)
    : ElCollectorGate(std::move(actions), Panel::earthlink, parent)
{ }

ElCollectorGate::ElCollectorGate(Actions actions, Panel panel, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_panel(panel)
{
    setObjectName(u"elCollectorGate"_s);
    fillPage(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(0);
    // This stretch and the one after the last button share the spare height, which keeps the group
    // in the vertical middle.
    layout->addStretch();
    auto* icon = new IconLabel(Icon::lock, 56, this);
    icon->setColor(appColors().amber);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setFont(appFont(18, 800));
    layout->addWidget(m_title);
    layout->addSpacing(10);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFont(appFont(14, 500));
    layout->addWidget(m_text);
    layout->addSpacing(22);
    m_refresh = new ElTextButton(
        QString(), [] { return appColors().accent; }, Icon::refresh, this);
    layout->addWidget(m_refresh, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    m_own = new ElTextButton(
        QString(), [] { return appColors().accent; }, Icon::swapHoriz, this);
    // Stays hidden until setHasOwnRouters(true); a hidden widget takes no room in the layout.
    m_own->hide();
    layout->addWidget(m_own, 0, Qt::AlignHCenter);
    m_signOut = new ElTextButton(
        QString(), [] { return appColors().error; }, Icon::logout, this);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Calling an empty std::function throws, so each callback is tested first; a button whose
    // callback was left out does nothing.
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        if (m_actions.refresh)
            m_actions.refresh();
    });
    connect(m_own, &QAbstractButton::clicked, this, [this] {
        if (m_actions.ownSystem)
            m_actions.ownSystem();
    });
    connect(m_signOut, &QAbstractButton::clicked, this, [this] {
        if (m_actions.signOut)
            m_actions.signOut();
    });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { retranslate(); });
    // The icon is a local that retranslate() cannot reach, so it is recoloured here, while the
    // labels get their colours there.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this, icon] {
        icon->setColor(appColors().amber);
        retranslate();
    });
    retranslate();
}

void ElCollectorGate::retranslate()
{
    if (m_panel == Panel::sas4) {
        m_title->setText(pickByLanguage(
            u"إدارة SAS4 غير متاحة للمحصّلين الآن"_s, u"SAS4 management is not open to collectors now"_s));
        m_text->setText(pickByLanguage(u"اطلب من المدير تفعيل «وصول المحصّلين» من خيارات الديون داخل إدارة SAS4."_s,
            u"Ask the manager to turn on “Collector access” in the debts options inside SAS4 management."_s));
    } else {
        m_title->setText(pickByLanguage(
            u"إدارة إيرثلنك غير متاحة للمحصّلين الآن"_s, u"Earthlink management is not open to collectors now"_s));
        m_text->setText(pickByLanguage(u"اطلب من المدير تفعيل «وصول المحصّلين» من الملف الشخصي داخل إدارة إيرثلنك."_s,
            u"Ask the manager to turn on “Collector access” in the profile inside Earthlink management."_s));
    }
    for (QLabel* label : {m_title, m_text}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, label == m_title ? appColors().text : appColors().secondaryText);
        label->setPalette(palette);
    }
    m_refresh->setText(pickByLanguage(u"تحديث"_s, u"Refresh"_s));
    m_own->setText(pickByLanguage(u"إدارة Orvex"_s, u"Orvex management"_s));
    m_signOut->setText(pickByLanguage(u"تسجيل الخروج"_s, u"Sign out"_s));
    // New wording can change a button's preferred width, so the layout is told to ask for it
    // again.
    for (ElTextButton* b : {m_refresh, m_own, m_signOut})
        b->updateGeometry();
}

void ElCollectorGate::setHasOwnRouters(bool has)
{
    m_hasRouters = has;
    m_own->setVisible(has);
}

bool ElCollectorGate::offersOwnSystem() const
{
    // isVisibleTo(this) does not depend on the gate being on screen: after setHasOwnRouters(true)
    // on a gate not yet shown, isVisible() would give false and this gives true.
    return m_own->isVisibleTo(this);
}

// Defined here because converting to QAbstractButton needs the full ElTextButton class, which the
// header only forward-declares.
QAbstractButton* ElCollectorGate::refreshButton() const
{
    return m_refresh;
}

ElWaitingPage::ElWaitingPage(QWidget* parent) : QWidget(parent)
{
    fillPage(this);
    auto* layout = new QVBoxLayout(this);
    auto* spinner = new CircularSpinner(36, 3, this);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
}

} // namespace orvex
