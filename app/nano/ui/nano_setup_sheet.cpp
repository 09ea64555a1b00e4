#include "app/nano/ui/nano_setup_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/gradient_button.h"
#include "app/kit/haptics.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_frames.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_text.h"
#include "app/nano/ui/nano_blocks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// An Arabic text embeds values in isolates; the English one bare.
QString arabicOrEnglish(const QString& arabic, const QString& english)
{
    return pickByLanguage(arabic, english);
}

QWidget* iconLine(Icon icon, const QString& text, const QColor& color)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* mark = new IconLabel(icon, 16);
    mark->setColor(color);
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = wrappedTextLabel(text, 12, 600, color);
    label->setObjectName(u"detectionText"_s);
    row->addWidget(label, 1);
    return line;
}

} // namespace

NanoSetupSheet::NanoSetupSheet(NanoScreenContext context, NanoSetupParams params, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(context.client, std::move(params), context.readings, !context.mayEditNano)
{
    const AppColors& c = appColors();
    const NanoSetupParams& p = m_model.params();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    QString subtitle = p.displayName;
    if (!p.currentIp.isEmpty())
        subtitle += u" · "_s + ltrIsolate(p.currentIp);
    column->addWidget(
        nanoSheetHeader(arabicOrEnglish(u"إعداد نانو المشترك"_s, u"Subscriber's Nano setup"_s), subtitle));

    m_busyBar = new LinearProgressBar;
    m_busyBar->setFixedHeight(2);
    m_busyBar->hide();
    column->addWidget(m_busyBar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"nanoSetupScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(12);
    scroll->setWidget(m_body);
    clearScrollBackground(scroll);
    column->addWidget(scroll, 1);

    m_ipEdit = new QLineEdit(this);
    m_ipEdit->setObjectName(u"setupIpEdit"_s);
    m_ipEdit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only digits and dots as typed; a loaded address keeps what it had until it is edited.
    m_ipEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), m_ipEdit));
    styleNanoField(m_ipEdit, u"192.168.1.20"_s, true);
    m_ipEdit->setEnabled(!m_model.viewOnly());
    m_ipEdit->hide();
    m_userEdit = new QLineEdit(this);
    m_userEdit->setObjectName(u"setupUserEdit"_s);
    styleNanoField(m_userEdit, u"ubnt / admin"_s, true);
    m_userEdit->hide();
    m_passwordRow = new QWidget(this);
    auto* passwordLine = new QHBoxLayout(m_passwordRow);
    passwordLine->setContentsMargins(0, 0, 0, 0);
    passwordLine->setSpacing(6);
    m_passwordEdit = new QLineEdit;
    m_passwordEdit->setObjectName(u"setupPasswordEdit"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    styleNanoField(m_passwordEdit, QString(), true);
    passwordLine->addWidget(m_passwordEdit, 1);
    m_reveal = nanoTextButton(QString(), c.accent);
    m_reveal->setObjectName(u"setupReveal"_s);
    passwordLine->addWidget(m_reveal);
    m_passwordRow->hide();

    connect(m_ipEdit, &QLineEdit::textEdited, &m_model, &NanoSetupModel::setNanoIpText);
    connect(m_userEdit, &QLineEdit::textEdited, &m_model, &NanoSetupModel::setUserText);
    connect(m_passwordEdit, &QLineEdit::textEdited, &m_model, &NanoSetupModel::setPasswordText);
    connect(m_reveal, &QPushButton::clicked, this, [this] {
        m_revealed = !m_revealed;
        rebuild();
    });
    connect(&m_model, &NanoSetupModel::changed, this, &NanoSetupSheet::rebuild);
    connect(&m_model, &NanoSetupModel::candidatePicked, this, [] { playHaptic(HapticKind::selectionClick); });
    connect(&m_model, &NanoSetupModel::finished, this, [this](bool saved) {
        closeRoute(this);
        if (saved)
            showToast(arabicOrEnglish(u"حُفظ إعداد النانو — تظهر القراءة على البطاقة خلال لحظات."_s,
                          u"Nano setup saved — the card shows its reading in a moment."_s),
                ToastType::success);
    });
    m_model.open();
    rebuild();
}

QString NanoSetupSheet::messageText() const
{
    for (const QLabel* label : m_body->findChildren<QLabel*>(u"setupMessage"_s))
        return label->text();
    return {};
}

void NanoSetupSheet::park(QWidget* widget)
{
    widget->hide();
    widget->setParent(this);
}

void NanoSetupSheet::rebuild()
{
    const NanoSetupModel& m = m_model;
    // Redraws move the fields into new cards: the one being typed in keeps the focus and caret.
    QLineEdit* typing = nullptr;
    for (QLineEdit* edit : {m_ipEdit, m_userEdit, m_passwordEdit})
        if (edit->hasFocus())
            typing = edit;
    const int caret = typing ? typing->cursorPosition() : 0;
    m_busyBar->setVisible(m.saving() || m.testing());
    if (m.fieldsRevision() != m_shownFieldsRevision) {
        m_shownFieldsRevision = m.fieldsRevision();
        m_ipEdit->setText(m.nanoIpText());
        m_userEdit->setText(m.userText());
    }
    park(m_ipEdit);
    park(m_userEdit);
    park(m_passwordRow);
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!m.setup()) {
        if (m.loadError().isEmpty())
            m_bodyLayout->addWidget(nanoSetupLoadingBlock());
        else
            m_bodyLayout->addWidget(nanoNote(Icon::error, m.loadError(), nano_colors::red()));
    } else {
        m_bodyLayout->addWidget(buildForm());
    }
    m_bodyLayout->addStretch(1);
    if (typing && typing->isVisibleTo(this)) {
        typing->setFocus(Qt::OtherFocusReason);
        typing->setCursorPosition(caret);
    }
}

QWidget* NanoSetupSheet::buildForm()
{
    const NanoSetupModel& m = m_model;
    const NanoSetupParams& p = m.params();
    const AppColors& c = appColors();
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const bool viewOnly = m.viewOnly();
    if (viewOnly)
        column->addWidget(nanoNote(Icon::lock,
            arabicOrEnglish(u"عرض فقط — المدير وحده يغيّر إعداد النانو."_s,
                u"View only — only the manager changes the Nano setup."_s),
            c.secondaryText));

    auto* place
        = new NanoSetupSectionCard(arabicOrEnglish(u"أين الاشتراك؟"_s, u"Where is the subscription?"_s), Icon::router);
    const QString now = p.currentIp.isEmpty()
        ? arabicOrEnglish(u"المشترك غير متصل الآن."_s, u"The subscriber is offline now."_s)
        : arabicOrEnglish(u"الآن: "_s + ltrIsolate(p.currentIp), u"Now: "_s + p.currentIp);
    auto* onNano = new NanoChoiceTile(arabicOrEnglish(u"الاشتراك في النانو"_s, u"Subscription in the Nano"_s),
        arabicOrEnglish(u"النانو هو الذي يتصل بالاشتراك؛ عنوانه هو عنوان الجلسة. "_s,
            u"The Nano dials the subscription; its address is the session's. "_s)
            + now,
        m.placement() == u"nano"_s);
    onNano->setObjectName(u"placementNano"_s);
    auto* onRouter = new NanoChoiceTile(arabicOrEnglish(u"الاشتراك في الراوتر"_s, u"Subscription in the router"_s),
        arabicOrEnglish(u"راوتر المشترك يتصل بالاشتراك والنانو جسر بآيبي خاص به."_s,
            u"The subscriber's router dials it; the Nano is a bridge with its own IP."_s),
        m.placement() == u"router"_s);
    onRouter->setObjectName(u"placementRouter"_s);
    for (NanoChoiceTile* tile : {onNano, onRouter}) {
        tile->setEnabled(!viewOnly);
        place->body()->addWidget(tile);
    }
    connect(onNano, &QAbstractButton::clicked, &m_model, [this] { m_model.setPlacement(u"nano"_s); });
    connect(onRouter, &QAbstractButton::clicked, &m_model, [this] { m_model.setPlacement(u"router"_s); });
    if (m.placement() == u"router"_s) {
        place->body()->addWidget(
            plainTextLabel(arabicOrEnglish(u"آيبي النانو"_s, u"Nano IP"_s), 12, 700, c.secondaryText));
        place->body()->addWidget(m_ipEdit);
        m_ipEdit->show();
        if (!viewOnly)
            place->body()->addWidget(buildIpSearch());
    }
    column->addWidget(place);

    auto* make = new NanoSetupSectionCard(arabicOrEnglish(u"نوع الجهاز"_s, u"Device make"_s), Icon::memory);
    // Two by two: four makes in one row do not fit a narrow window.
    auto* chips = new QGridLayout;
    chips->setSpacing(6);
    int index = 0;
    for (const QString& brand : {u"auto"_s, u"airos"_s, u"tplink"_s, u"mikrotik"_s}) {
        const QString label = brand == u"auto"_s ? arabicOrEnglish(u"تلقائي"_s, u"Automatic"_s) : nanoMakeName(brand);
        auto* chip = new NanoChoiceChip(label, m.make() == brand);
        chip->setObjectName(u"make_"_s + brand);
        connect(chip, &QAbstractButton::clicked, &m_model, [this, brand] { m_model.setMake(brand); });
        chips->addWidget(chip, index / 2, index % 2);
        ++index;
    }
    make->body()->addLayout(chips);
    make->body()->addWidget(buildDetectionLine());
    column->addWidget(make);

    column->addWidget(buildLoginSection());

    if (!m.message().isEmpty()) {
        AppCard* note = nanoNote(Icon::warning, m.message(), nano_colors::amber());
        note->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"setupMessage"_s);
        column->addWidget(note);
    }
    if (m.testReading())
        column->addWidget(nanoTestResultCard(*m.testReading(), nanoCheckMessage(languageCodeOf(), *m.testReading())));

    if (!viewOnly) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        GradientButton* test = nanoFilledButton(arabicOrEnglish(u"فحص الآن"_s, u"Test now"_s), c.accent, Icon::speed);
        test->setObjectName(u"setupTest"_s);
        test->setEnabled(!m.saving() && !m.testing());
        test->setBusy(m.testing());
        GradientButton* save = nanoFilledButton(arabicOrEnglish(u"حفظ"_s, u"Save"_s), nano_colors::green(), Icon::done);
        save->setObjectName(u"setupSave"_s);
        save->setEnabled(!m.saving() && !m.testing());
        save->setBusy(m.saving());
        buttons->addWidget(test, 1);
        buttons->addWidget(save, 1);
        column->addLayout(buttons);
        connect(test, &QAbstractButton::clicked, this, [this] {
            m_ipEdit->clearFocus();
            detach(m_model.test());
        });
        connect(save, &QAbstractButton::clicked, this, [this] {
            m_ipEdit->clearFocus();
            detach(m_model.save());
        });
        if (m.setup() && m.setup()->cfg) {
            QPushButton* remove = nanoTextButton(arabicOrEnglish(u"إزالة إعداد المشترك (العودة للإعداد العام)"_s,
                                                     u"Remove this setup (back to the general one)"_s),
                nano_colors::red());
            remove->setObjectName(u"setupRemove"_s);
            remove->setEnabled(!m.saving());
            connect(remove, &QPushButton::clicked, this, [this] { detach(askAndRemove()); });
            column->addWidget(remove, 0, Qt::AlignHCenter);
        }
    }
    return form;
}

QWidget* NanoSetupSheet::buildIpSearch()
{
    const NanoSetupModel& m = m_model;
    const AppColors& c = appColors();
    auto* block = new QWidget;
    block->setObjectName(u"nanoIpSearch"_s);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(8);
    if (!m.canSearchIp()) {
        column->addWidget(wrappedTextLabel(
            arabicOrEnglish(u"البحث عن آيبي النانو يأخذ ماك الاشتراك المتصل — يعمل عندما يكون المشترك متصلاً."_s,
                u"Finding the Nano's IP uses the MAC the subscription is connected from — it works while the subscriber is online."_s),
            11.5, 500, c.secondaryText));
        return block;
    }
    const bool searching = !m.searchPhase().isEmpty();
    GradientButton* find
        = nanoFilledButton(arabicOrEnglish(u"ابحث عن آيبي النانو"_s, u"Find the Nano's IP"_s), c.accent, Icon::search);
    find->setObjectName(u"findNanoIp"_s);
    find->setEnabled(!searching);
    find->setBusy(searching);
    connect(find, &QAbstractButton::clicked, this, [this] {
        m_ipEdit->clearFocus();
        detach(m_model.findIp());
    });
    column->addWidget(find);
    const QString mac = m.subscriptionMac();
    QString help;
    if (m.searchPhase() == u"cache"_s)
        help = arabicOrEnglish(
            u"يبحث بماك الاشتراك "_s + (mac.isEmpty() ? QString() : ltrIsolate(mac) + u' ') + u"في سكاتراتك وأجهزتك…"_s,
            u"Looking for the subscription MAC "_s + (mac.isEmpty() ? QString() : mac + u' ')
                + u"in your sectors and devices…"_s);
    else if (m.searchPhase() == u"live"_s)
        help = arabicOrEnglish(u"يقرأ سكاتراتك الآن… قد يأخذ دقيقة."_s, u"Reading your sectors now… up to a minute."_s);
    else
        help = arabicOrEnglish(u"يأخذ ماك الاشتراك المتصل "_s + (mac.isEmpty() ? QString() : ltrIsolate(mac) + u' ')
                + u"ويبحث عن الآيبي المطابق له في سكاتراتك وأجهزتك (الجيران والديسكفري)."_s,
            u"Takes the MAC the subscription is connected from "_s
                + (mac.isEmpty() ? QString() : u"("_s + mac + u") "_s)
                + u"and finds the IP that goes with it in your sectors and devices (neighbours, discovery)."_s);
    QLabel* helpLabel = wrappedTextLabel(help, 11.5, 500, c.secondaryText);
    helpLabel->setObjectName(u"searchHelp"_s);
    column->addWidget(helpLabel);
    if (m.candidates() && !searching) {
        const QList<NanoIpCandidate>& list = *m.candidates();
        if (list.isEmpty()) {
            const QString note = !m.searchSector().isEmpty()
                ? arabicOrEnglish(u"النانو متصل على السكتر "_s + ltrIsolate(m.searchSector())
                        + u" لكن لم يظهر له آيبي في شبكتك — اكتبه يدوياً."_s,
                    u"The Nano is on sector "_s + m.searchSector()
                        + u", but no IP for it shows in your network — type it."_s)
                : arabicOrEnglish(u"لم يُعثر على آيبي النانو في "_s + QString::number(m.searchedCount())
                        + u" جهاز من أجهزتك — اكتبه يدوياً."_s,
                    u"The Nano's IP was not found in "_s + QString::number(m.searchedCount())
                        + u" of your devices — type it."_s);
            AppCard* card = nanoNote(Icon::warning, note, nano_colors::amber());
            card->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"searchNote"_s);
            column->addWidget(card);
        }
        for (int i = 0; i < list.size() && i < 6; ++i) {
            const NanoIpCandidate candidate = list.at(i);
            auto* row = new FoundNanoRow(candidate, m_ipEdit->text().trimmed() == candidate.ip);
            connect(row, &QAbstractButton::clicked, &m_model, [this, candidate] { m_model.pickCandidate(candidate); });
            column->addWidget(row);
        }
    }
    return block;
}

QWidget* NanoSetupSheet::buildDetectionLine()
{
    const NanoSetupModel& m = m_model;
    const AppColors& c = appColors();
    const std::optional<NanoIdentity> identity = m.detection();
    if (!identity) {
        const QString text = m.make() == u"auto"_s
            ? arabicOrEnglish(
                u"يُكتشف النوع من العنوان عند الفحص."_s, u"The make is found from the address when testing."_s)
            : arabicOrEnglish(u"سيُقرأ الجهاز كـ "_s + nanoMakeName(m.make()) + u"."_s,
                u"It will be read as "_s + nanoMakeName(m.make()) + u"."_s);
        return iconLine(Icon::info, text, c.secondaryText);
    }
    const QString label = nanoIdentityLabel(*identity);
    if (isNanoBrand(identity->brand))
        return iconLine(Icon::checkCircle,
            arabicOrEnglish(u"يجيب على العنوان: "_s + ltrIsolate(label), u"Answering there: "_s + label),
            nano_colors::green());
    if (identity->brand == u"home_router"_s)
        return iconLine(Icon::warning,
            arabicOrEnglish(u"يجيب راوتر المشترك ("_s + ltrIsolate(label)
                    + u") وليس نانو — اختر «الاشتراك في الراوتر» وابحث عن آيبي النانو."_s,
                u"The subscriber's router answers ("_s + label
                    + u"), not a Nano — choose «in the router» and find the Nano's IP."_s),
            nano_colors::amber());
    if (identity->brand == u"offline"_s)
        return iconLine(Icon::wifiOff,
            arabicOrEnglish(u"لا شيء يجيب على هذا العنوان."_s, u"Nothing answers at this address."_s), c.secondaryText);
    const QString english
        = u"An unknown device answers"_s + (label.isEmpty() ? QString() : u" ("_s + label + u")"_s) + u"."_s;
    const QString arabic
        = u"يجيب جهاز غير معروف"_s + (label.isEmpty() ? QString() : u" ("_s + ltrIsolate(label) + u")"_s) + u"."_s;
    return iconLine(Icon::helpOutline, arabicOrEnglish(arabic, english), nano_colors::amber());
}

QWidget* NanoSetupSheet::buildLoginSection()
{
    const NanoSetupModel& m = m_model;
    const AppColors& c = appColors();
    const bool viewOnly = m.viewOnly();
    auto* section = new NanoSetupSectionCard(arabicOrEnglish(u"معلومات الدخول"_s, u"Its login"_s), Icon::key);
    QVBoxLayout* body = section->body();
    if (!m.refusal().isEmpty()) {
        QString text;
        if (m.refusal() == u"own"_s)
            text = arabicOrEnglish(u"رفض الجهاز معلومات الدخول الخاصة به — تأكد من اسم المستخدم وكلمة المرور."_s,
                u"The device refused its own login — check the user and password."_s);
        else if (m.ownLogin())
            text = arabicOrEnglish(
                u"رفض هذا الجهاز معلومات الدخول الموحدة — اكتب اسم المستخدم وكلمة المرور الخاصة به، تُستخدم له وحده."_s,
                u"This device refused your one Nano login — type its own user and password, used for it alone."_s);
        else
            text = arabicOrEnglish(
                u"رفض هذا الجهاز معلومات الدخول الموحدة."_s, u"This device refused your one Nano login."_s);
        AppCard* note = nanoNote(Icon::error, text, nano_colors::red());
        note->findChild<QLabel*>(u"noteText"_s)->setObjectName(u"refusalText"_s);
        body->addWidget(note);
    }
    auto* one = new NanoChoiceTile(arabicOrEnglish(u"المعلومات الموحدة"_s, u"The one login"_s),
        arabicOrEnglish(u"يدخل بمعلومات الدخول الموحدة لنانوات مشتركيك (من إعدادات النانو)."_s,
            u"Signs in with the one login you use for your subscribers' Nanos (the Nano settings)."_s),
        !m.ownLogin());
    one->setObjectName(u"loginOne"_s);
    auto* own = new NanoChoiceTile(arabicOrEnglish(u"معلومات خاصة بهذا الجهاز"_s, u"A login for this device only"_s),
        arabicOrEnglish(u"لهذا النانو اسم مستخدم أو كلمة مرور مختلفة — تُحفظ له وحده ولا تغيّر المعلومات الموحدة."_s,
            u"This Nano has another user or password — kept for it alone; your one login stays as it is."_s),
        m.ownLogin());
    own->setObjectName(u"loginOwn"_s);
    for (NanoChoiceTile* tile : {one, own}) {
        tile->setEnabled(!viewOnly);
        body->addWidget(tile);
    }
    connect(one, &QAbstractButton::clicked, &m_model, [this] { m_model.setOwnLogin(false); });
    connect(own, &QAbstractButton::clicked, &m_model, [this] { m_model.setOwnLogin(true); });
    if (m.ownLogin() && viewOnly) {
        body->addWidget(wrappedTextLabel(
            arabicOrEnglish(u"لهذا الجهاز معلومات دخول خاصة به."_s, u"This device has a login of its own."_s), 12, 600,
            c.secondaryText));
    } else if (m.ownLogin()) {
        body->addWidget(plainTextLabel(arabicOrEnglish(u"اسم المستخدم"_s, u"User name"_s), 12, 700, c.secondaryText));
        body->addWidget(m_userEdit);
        m_userEdit->show();
        body->addWidget(plainTextLabel(arabicOrEnglish(u"كلمة المرور"_s, u"Password"_s), 12, 700, c.secondaryText));
        m_passwordEdit->setEchoMode(m_revealed ? QLineEdit::Normal : QLineEdit::Password);
        m_passwordEdit->setPlaceholderText(m.passwordSaved() ? u"••••••"_s : QString());
        m_reveal->setText(m_revealed ? arabicOrEnglish(u"إخفاء"_s, u"Hide"_s) : arabicOrEnglish(u"إظهار"_s, u"Show"_s));
        body->addWidget(m_passwordRow);
        m_passwordRow->show();
        if (m.passwordSaved())
            body->addWidget(wrappedTextLabel(arabicOrEnglish(u"كلمة المرور محفوظة — اتركها فارغة لتبقى كما هي."_s,
                                                 u"A password is saved — leave it empty to keep it."_s),
                11.5, 500, c.secondaryText));
    }
    return section;
}

QCoro::Task<> NanoSetupSheet::askAndRemove()
{
    QPointer<NanoSetupSheet> self(this);
    auto asking = showConfirmDialog(this, nano_colors::red(), Icon::trash,
        arabicOrEnglish(u"يعود هذا المشترك إلى إعداد النانو العام (نفس الوضع لكل المشتركين)."_s,
            u"This subscriber goes back to the general Nano setup (the same mode as everyone)."_s),
        arabicOrEnglish(u"إزالة إعداد المشترك؟"_s, u"Remove this setup?"_s), arabicOrEnglish(u"إزالة"_s, u"Remove"_s));
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    auto removing = m_model.removeConfirmed();
    co_await removing;
}

QCoro::Task<> showNanoDeviceSheet(QWidget* context, NanoScreenContext nano, NanoSetupParams params)
{
    auto* sheet = new NanoSetupSheet(std::move(nano), std::move(params));
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    frame->setContent(sheet, sheet->findChild<QAbstractScrollArea*>(u"nanoSetupScroll"_s));
    auto shown = showModalBottomSheet(context, frame);
    co_await shown;
}

QCoro::Task<> showNanoDeviceSheet(QWidget* context, ProviderScope& scope, NanoSetupParams params)
{
    auto shown = showNanoDeviceSheet(context, NanoScreenContext::of(scope), std::move(params));
    co_await shown;
}

} // namespace orvex
