/*
 * Checks what a subscriber's card displays and how it reacts to touch. The first tests pass
 * records and a fixed clock to SubscriberCardModel::of and inspect the resulting values, without
 * building a widget. The later ones create real cards, look up child widgets by object name,
 * simulate clicks and count the signals. The last one reads the guide anchors, which are looked up
 * by key across cards, so it depends on which cards are alive and which one is marked as first.
 */
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/subscribers/subscriber_card_model.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "app/subscribers/ui/subscriber_card_parts.h"

#include <QAbstractButton>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Passed to each model as the current time, so expiry tones and countdowns do not change with the
// day of the run.
const QDateTime kNow(QDate(2026, 6, 10), QTime(12, 0));

// The two disabled flags are separate on purpose: the tests need records where only one of them is
// set. Without an expiry the date stays empty.
Subscriber record(bool disabled, bool manual, bool expired, bool online, const QString& expiry = {})
{
    Subscriber s;
    s.username = u"ali"_s;
    s.profile = u"Plus"_s;
    s.disabled = disabled;
    s.isManuallyDisabled = manual;
    s.isExpired = expired;
    s.isOnline = online;
    s.expirationDate = expiry;
    return s;
}

} // namespace

// These let the record and the two enums travel through the test tables, which store their cells
// as QVariant.
Q_DECLARE_METATYPE(orvex::Subscriber)
Q_DECLARE_METATYPE(CardDot)
Q_DECLARE_METATYPE(ExpiryTone)

// What a subscriber's card shows for each state of the record, and its two touch targets.
class TestSubscriberCard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests, so the fonts are in place before a card is
    // measured or shown.
    void initTestCase() { installAppFonts(); }

    void statusDotFollowsDisabledThenExpiryThenSession_data()
    {
        QTest::addColumn<Subscriber>("s");
        QTest::addColumn<CardDot>("dot");
        QTest::addColumn<bool>("looksDisabled");
        // The four flags are disabled, hand-disabled, expired and online, in that order.
        QTest::newRow("online") << record(false, false, false, true) << CardDot::green << false;
        QTest::newRow("offline") << record(false, false, false, false) << CardDot::grey << false;
        QTest::newRow("disabled") << record(true, false, false, true) << CardDot::red << true;
        // The dot ignores the hand-disabled flag and stays green for the open session, but the
        // card still looks disabled. Either flag alone is enough for that look.
        QTest::newRow("hand-disabled only") << record(false, true, false, true) << CardDot::green << true;
        QTest::newRow("expired offline") << record(false, false, true, false) << CardDot::red << false;
        // An expired line that still has a session gets its own dot, so it can be told from the
        // expired offline line above, which is red.
        QTest::newRow("expired online") << record(false, false, true, true) << CardDot::slateRinged << false;
    }
    void statusDotFollowsDisabledThenExpiryThenSession()
    {
        QFETCH(Subscriber, s);
        QFETCH(CardDot, dot);
        QFETCH(bool, looksDisabled);
        const auto m = SubscriberCardModel::of(s, false, std::nullopt, u"en"_s, kNow);
        // Compared with QVERIFY, so a failure reports only the row name and not the two dot
        // values.
        QVERIFY(m.dot == dot);
        QCOMPARE(m.looksDisabled, looksDisabled);
    }

    // The tone depends on both the date and the backend's flag; a readable date is needed for a
    // countdown.
    void expiryBoxFollowsTheDate_data()
    {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("expiredFlag");
        QTest::addColumn<ExpiryTone>("tone");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("countdown");
        QTest::newRow("running") << u"2026-06-20 10:00:00"_s << false << ExpiryTone::green << QString() << true;
        // The date is nine days before the fixed clock, so the box turns red even though the
        // record is not flagged as expired.
        QTest::newRow("past, backend behind")
            << u"2026-06-01 10:00:00"_s << false << ExpiryTone::red << QString() << true;
        // The opposite case: the date is ten days ahead, but the flag alone makes the box red. The
        // countdown is still present.
        QTest::newRow("flagged expired") << u"2026-06-20 10:00:00"_s << true << ExpiryTone::red << QString() << true;
        // Text that is no date is shown as it stands, in grey and without a countdown; an empty
        // expiry shows a dash instead.
        QTest::newRow("unreadable") << u"unlimited"_s << false << ExpiryTone::grey << u"unlimited"_s << false;
        QTest::newRow("empty") << QString() << false << ExpiryTone::grey << u"-"_s << false;
    }
    void expiryBoxFollowsTheDate()
    {
        QFETCH(QString, expiry);
        QFETCH(bool, expiredFlag);
        QFETCH(ExpiryTone, tone);
        QFETCH(QString, raw);
        QFETCH(bool, countdown);
        const auto m = SubscriberCardModel::of(
            record(false, false, expiredFlag, false, expiry), false, std::nullopt, u"ar"_s, kNow);
        QVERIFY(m.expiryTone == tone);
        QCOMPARE(m.countdown.has_value(), countdown);
        // Rows with a date leave the raw column empty, which means "not checked" and not "must be
        // empty".
        if (!raw.isEmpty())
            QCOMPARE(m.rawExpiry, raw);
        // The model was built in Arabic, so the time has to end with one of the two Arabic
        // day-half marks.
        if (countdown)
            QVERIFY(m.timeText.endsWith(u"ص"_s) || m.timeText.endsWith(u"م"_s));
    }

    void planBadgeShowsTheBasePlanOfATrulyExpiredLine()
    {
        // The record's own profile is only the placeholder "expired", so the label has to come
        // from the base plan, while the tier stays red.
        Subscriber s = record(false, false, true, false);
        s.profile = u"expired"_s;
        s.isTrulyExpired = true;
        s.baseProfileName = u"Turbo"_s;
        auto m = SubscriberCardModel::of(s, false, std::nullopt, u"en"_s, kNow);
        QCOMPARE(m.profileLabel, u"Turbo"_s);
        QVERIFY(m.profileTier == ProfileTier::red);
        s = record(false, false, false, false);
        // With no profile at all the badge shows a long dash instead of an empty label.
        s.profile.clear();
        QCOMPARE(SubscriberCardModel::of(s, false, std::nullopt, u"en"_s, kNow).profileLabel, u"—"_s);
    }

    void noteAndDebtShowOnlyWhenGiven()
    {
        Subscriber s = record(false, false, false, true, u"2026-06-20 10:00:00"_s);
        // The blanks around the note show that it is trimmed. The model's second argument switches
        // notes on; without it the note is empty although the record has one.
        s.userNote = u"  gate code 4  "_s;
        QCOMPARE(SubscriberCardModel::of(s, false, std::nullopt, u"en"_s, kNow).note, QString());
        QCOMPARE(SubscriberCardModel::of(s, true, std::nullopt, u"en"_s, kNow).note, u"gate code 4"_s);
        QCOMPARE(debtBadgeText(u"25,000"_s, u"en"_s), u"Owes 25,000"_s);
        QCOMPARE(debtBadgeText(u"25,000"_s, u"ar"_s), u"دين 25,000"_s);

        // The debt badge is created only when an amount is passed in, so its absence is checked by
        // object name.
        SubscriberCard plain(s);
        QVERIFY(!plain.findChild<SubscriberCardBadge*>(u"debtBadge"_s));
        SubscriberCard owing(s, true, u"25,000"_s);
        QVERIFY(owing.findChild<SubscriberCardBadge*>(u"debtBadge"_s));
    }

    void cardReportsItsTwoTargets()
    {
        SubscriberCard card(record(false, false, false, true, u"2026-06-20 10:00:00"_s));
        card.resize(400, card.sizeHint().height());
        card.show();
        QSignalSpy taps(&card, &SubscriberCard::tapped);
        QSignalSpy options(&card, &SubscriberCard::optionsRequested);
        // The click lands near the lower left corner, away from the options button. The later
        // count of exactly one options signal shows that this click did not trigger it.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(30, card.height() - 10));
        QCOMPARE(taps.size(), 1);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(card.optionsButton()), Qt::LeftButton);
        QCOMPARE(options.size(), 1);
        // The tap count has not moved, so a click on the button is not also reported as a tap on
        // the card.
        QCOMPARE(taps.size(), 1);
    }

    // Only the first card of a list lends its card and options button to the tour.
    void onlyTheFirstCardIsATourTarget()
    {
        // Filters by the enabled state, because a card that is not first may still have anchors
        // registered under the same key.
        const auto enabledTargets = [](const QString& key) {
            QList<QWidget*> out;
            for (GuideAnchor* a : guideAnchorsFor(key)) {
                if (a->isEnabled())
                    out << a->target();
            }
            return out;
        };
        SubscriberCard first(record(false, false, false, true, u"2026-06-20 10:00:00"_s));
        SubscriberCard second(record(false, false, false, true, u"2026-06-20 10:00:00"_s));
        QVERIFY(enabledTargets(u"subs.card"_s).isEmpty());
        first.setFirst(true);
        QCOMPARE(enabledTargets(u"subs.card"_s), QList<QWidget*>{&first});
        QCOMPARE(enabledTargets(u"subs.options"_s), QList<QWidget*>{first.optionsButton()});
        // The mark is taken from the first card before the second gets it, as setFirst acts on one
        // card only. The final comparison expects the second card alone.
        first.setFirst(false);
        second.setFirst(true);
        QCOMPARE(enabledTargets(u"subs.card"_s), QList<QWidget*>{&second});
    }
};

// Real widgets are created and clicked here, so this test needs a full QApplication.
QTEST_MAIN(TestSubscriberCard)
#include "tst_subscriber_card.moc"
