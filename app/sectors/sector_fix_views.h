#pragma once

#include "app/sectors/sector_fix_state.h"
#include "app/sectors/sector_records.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What the views of one sector's screen show, worked out apart from the widgets: texts in the
// user's language and colours by role, so that the screen only lays them out.
namespace orvex::sectorview {

// The colour roles of the sector tools; the screens turn them into the theme's colours.
enum class Role { none, primary, secondary, hint, green, amber, red, blue, teal, accent, pink, slate };

// "critical" red, "warning" amber, "info" blue, any other word green (exact words).
Role severityRole(const QString& sev);
bool isSerious(const QString& sev);
// A score: none secondary, above 84 green, below 65 red, else amber.
Role healthRole(std::optional<qint64> score);

// How many items a detail list shows: all when asked or when there are at most 6, else 5.
int detailShownCount(int total, bool showAll);
// Right to left when the text holds an Arabic letter.
bool readsRightToLeft(const QString& text);

// An age in seconds in words, "12 s ago" up to a minute, then whole minutes.
QString formatSecondsAgo(const QString& language, qint64 seconds);
// The low and high edge in MHz of the band a radio occupies.
std::pair<double, double> spectrumSpan(qint64 frequency, const QString& channelWidth);

// The health header.
QString channelWidthText(const SectorRadioConfig& iface);
QString channelWidthText(const QString& width);
QString firmwareVersionOf(const QString& version);
QString healthWord(qint64 score, const QString& language);
struct Line
{
    QString text;
    Role role = Role::none;
    bool operator==(const Line&) const = default;
};
// None when there is nothing to say.
std::optional<Line> healthStatusLine(const SectorDiagnosis& d, const QString& language);
QString identityLine(const SectorDiagnosis& d);
QString protocolText(const SectorRadioConfig& iface);
struct StatFigure
{
    StatFigure() = default;
    StatFigure(QString l, QString v, Role role = Role::primary, QString s = {}, Role subColour = Role::hint)
        : label(std::move(l)), value(std::move(v)), valueRole(role), sub(std::move(s)), subRole(subColour)
    { }
    QString label;
    QString value;
    Role valueRole = Role::primary;
    QString sub;
    Role subRole = Role::hint;
    bool operator==(const StatFigure&) const = default;
};
// Link quality or capacity, noise, clients, frequency.
QList<StatFigure> healthFigures(const SectorDiagnosis& d, const QString& language);
// The interfaces the chip strip lists (it stands only when more than one qualifies).
QList<SectorRadioBrief> qualifyingInterfaces(const SectorDiagnosis& d);

// The job panel.
QString jobKindWord(const QString& kind, const QString& language);
qint64 jobSecondsLeft(const SectorFixJob& job, qint64 nowSecs);
QString jobStepText(const SectorFixJob& job, qint64 nowSecs, const QString& language);
QString jobTitle(const SectorFixJob& job, qint64 nowSecs, const QString& language);
bool jobCutsClientsOff(const SectorFixJob& job, bool ubnt);
QString jobClientsOffText(const QString& language);

// The top bar's reading pill.
enum class ReadingMode { live, kept, paused, failed };
ReadingMode readingMode(const SectorDiagnosis& d, bool jobFollowed, const QString& refreshError);
Line readingModeLabel(ReadingMode mode, const QString& language);
// The four tabs' labels.
QStringList tabLabels(const SectorDiagnosis& d, const QString& language);

// The Diagnosis tab.
bool showsCauseCard(const SectorDiagnosis& d);
bool showsAllClear(const SectorDiagnosis& d);
// The fix ids of the plan's "fix" steps.
QStringList planFixIds(const SectorDiagnosis& d);
// Whether the fix-all button stands (no cause card and at least two ids).
bool showsFixAll(const SectorDiagnosis& d);
QString fixAllLabel(const SectorDiagnosis& d, const QString& language);
Role causeAccent(const std::optional<SectorHypothesis>& cause);
QString confidenceText(const QString& confidence, const QString& language);
struct Headline
{
    QString text;
    bool waiting = false; // the settling headline, with its waiting icon
};
Headline causeHeadline(const SectorPlan& plan, const QString& language);
// Empty for a kind without a button.
QString stepButtonLabel(const QString& kind, const QString& language);
// Empty when there are no more.
QString moreLine(qint64 more, const QString& language);
struct AllClear
{
    Role role;
    QString title;
    QString text;
};
AllClear allClearTexts(bool settling, const QString& language);
QString footerLine(const QString& lastReadText, const QString& language);

// An issue card.
enum class IssueButton { none, tryAnyway, fixOnlyThis, fix };
IssueButton issueButton(const SectorIssue& issue, bool fixOnly);
QString issueButtonLabel(IssueButton button, const QString& language);
// Empty unless both times are set.
QString lastSeenLine(const SectorIssue& issue, qint64 readAt, const QString& language);
bool issueIsFixOnly(const SectorDiagnosis& d, const SectorIssue& issue);
struct PreviewRow
{
    QString prop;
    QString old;
    QString value;
    bool operator==(const PreviewRow&) const = default;
};
QList<PreviewRow> fixPreviewRows(const SectorFix& fix);

// The apply-change sheet.
struct Note
{
    Role role;
    QString text;
    bool operator==(const Note&) const = default;
};
QList<Note> applySheetNotes(const ApplyChangeRequest& request, const QString& language);
QString autoUndoSubtitle(bool ubnt, const QString& language);
QString logNoteText(bool ubnt, const QString& language);

// The scan settings sheets.
struct FrequencyScanChoices
{
    int seconds = 20;
    bool networks = true;
    bool usage = true;
    bool background = false;
    // The two measurements cannot both be off.
    void setNetworks(bool on) { networks = on || !usage; }
    void setUsage(bool on) { usage = on || !networks; }
    bool showsBackground(bool allowed) const { return allowed && networks; }
    int outageSeconds() const { return (networks && !background ? seconds : 0) + (usage ? seconds : 0); }
    ScanSettings settings() const;
};
ScanSettings siteSurveySettings(bool useAnalyser);
QString scanLengthChip(int seconds, const QString& language);
Note scanOutageNote(const FrequencyScanChoices& choices, const QString& language);
Note siteSurveyNote(bool useAnalyser, const QString& language);

// The spectrum scan card.
bool scanIsStale(const std::optional<SectorScan>& scan);
QString scanCardTitle(const std::optional<SectorScan>& scan, const QString& language);
QString scanCardText(const std::optional<SectorScan>& scan, const QString& age, const QString& language);
enum class ScanButtonKind { filled, outlined };
std::pair<ScanButtonKind, QString> scanButton(const std::optional<SectorScan>& scan, const QString& language);

// The frequency advice.
struct Advice
{
    Role role = Role::blue;
    bool suggestion = false;
    bool blocked = false;
    qint64 freq = 0;
    QString title;
    QString text;
    QString warning; // the unread-sibling line, with a suggestion only
    QString age;
    QString moveLabel; // with a suggestion only
};
Advice frequencyAdvice(const SectorScan& scan, qint64 currentFrequency, const QString& age, const QString& language);
// The suggested frequency of a fresh scan whose recommendation asks for a change.
std::optional<qint64> suggestedFrequency(const std::optional<SectorScan>& scan);
bool currentIsCrowded(const SectorScan& scan);
QList<qint64> freeFrequencies(const SectorScan& scan);
bool frequencyFailed(const SectorScan& scan, qint64 freq);
QString unreadSiblingLine(const QString& language);
struct Badge
{
    QString text;
    Role role;
    QString key; // which badge, for the icon
    bool operator==(const Badge&) const = default;
};
QList<Badge> rankBadges(
    const FrequencyRank& r, bool isCurrent, bool isCleanest, bool isSuggested, const QString& language);
QString rankDetailLine(const FrequencyRank& r, const QString& language);
// How many ranking rows stand.
int rankingShownCount(int total, bool expanded);

// The tower frequency card.
struct Relation
{
    Role role;
    QString badge; // empty for none
};
Relation towerRelation(const QString& relation, std::optional<qint64> gap, const QString& language);
bool towerClashes(const SectorDiagnosis& d);
QString towerExplanation(bool clashes, const QString& language);
QString towerFrequencyText(qint64 frequency, const QString& width);

// The spectrum legend.
QList<Badge> spectrumLegend(const SectorScan& scan, const QString& language);

// A client row.
QString stationDisplayName(const SectorStation& s);
Role stationSignalRole(std::optional<qint64> dbm);
Role ccqRole(std::optional<qint64> percent);
QString distanceText(std::optional<double> km);
QList<StatFigure> stationFigures(const SectorStation& s, bool ubnt, qint64 airosMajor, const QString& language);

// A change log entry.
bool isSettingsChange(const SectorChangeEntry& e);
Role changeEntryRole(const SectorChangeEntry& e);
QStringList changeValueLines(const SectorChangeEntry& e);
// The detail shown again under the value lines, with its colour; none when it is not.
std::optional<Line> changeDetailNote(const SectorChangeEntry& e);

} // namespace orvex::sectorview
