#pragma once

#include "app/subscribers/ppp_list_options.h"
#include "app/subscribers/subscriber.h"
#include "app/subscribers/text_scan.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orvex {

// The field the list's search box matches.
enum class SearchField { all, name, username, phone, note };

QString searchFieldKey(SearchField field);
// Only the five stored names; anything else is none.
std::optional<SearchField> searchFieldFromKey(const QString& key);
inline const QList<SearchField>& allSearchFields()
{
    static const QList<SearchField> fields{
        SearchField::all, SearchField::name, SearchField::username, SearchField::phone, SearchField::note};
    return fields;
}

// "expiring_soon" and "recently_expired" narrow their list by a day window.
bool isWindowView(const QString& view);
// The day chips of a window view.
QList<int> windowChoicesOf(const QString& view);

// The free profiles "ADMIN" and "default", in any case.
bool isFreeProfileName(const QString& profile);
// 0 for "Business" down to 7 for "Basic" (exact names), 8 for any other profile.
int profileTierRank(const QString& profile);

// `lowerQuery` is the trimmed search text in lower case; in "note" an empty query keeps the
// subscribers that have a note.
bool matchesSearch(const Subscriber& s, const QString& lowerQuery, SearchField field, bool hideFree);
// Whether the expiry falls in the window of `days` ahead ("expiring_soon") or back
// ("recently_expired") of `now`; no expiry is never in a window.
bool inWindow(const Subscriber& s, const QString& view, int days, const QDateTime& now);
// Negative when `a` is listed before `b`: profile tier, then expiry, then display name.
int compareSubscribers(const Subscriber& a, const Subscriber& b, const PppListViewOptions& options);

// What the list is built from besides the view itself.
struct DisplayInputs
{
    QString view;
    QString query; // trimmed
    SearchField field = SearchField::all;
    int windowDays = 7;
    PppListViewOptions options;

    // Notes only change what a card shows, not who is listed.
    bool sameListAs(const DisplayInputs& o) const
    {
        return view == o.view && query == o.query && field == o.field && windowDays == o.windowDays
            && options.expSort == o.options.expSort && options.hideFree == o.options.hideFree
            && options.sortByProfile == o.options.sortByProfile;
    }
};

// The subscribers a view lists for the inputs: matched, windowed, sorted (stable: ties keep the
// backend's order). The plain form, as the rules read.
QList<Subscriber> buildDisplayList(const QList<Subscriber>& users, const DisplayInputs& in, const QDateTime& now);

// The new view, with the subscribers already shown kept in their places, those gone dropped and
// the new ones after them in the backend's order.
SubscriberView mergeKeepingOrder(const std::optional<SubscriberView>& old, const SubscriberView& fresh);

// Whole dinars with thousands separators: 1500 -> "1,500".
QString groupThousands(qint64 amount);

// User name -> debt text for every debtor owing at least one dinar. `Debtors` is any list of
// records with `username` and `totalDebtFull`.
template <typename Debtors> QHash<QString, QString> debtTextsOf(const Debtors& debtors)
{
    QHash<QString, QString> texts;
    for (const auto& d : debtors)
        if (d.totalDebtFull >= 1)
            texts.insert(d.username, groupThousands(d.totalDebtFull));
    return texts;
}

// The remembered display list of one shown view. A keystroke costs at most one pass over the
// view's search text: the lower-cased fields and the sort orders are made once per view, a longer
// query narrows the last result (row by row when few are left), a query typed before (a letter
// taken back) is answered from the results kept, and the result is a list of positions into the
// view's users.
class SubscriberDisplayList
{
public:
    // The lower-cased text of one search field for all rows, one row after another, so that one
    // scan finds every row that holds the query.
    struct FieldText
    {
        QString text;
        QList<qsizetype> starts; // where each row's text begins, then the end
    };
    // How often characters occur in a view's texts (folded into buckets): a query is looked for by
    // its rarest one.
    using CharCounts = TextCharCounts;
    // Every search field's text of one view. Built in one pass that reads the view only, so a
    // worker can build it ahead of the first keystroke.
    struct SearchTexts
    {
        std::array<FieldText, 5> fields; // by SearchField
        CharCounts charCounts{};
    };
    static std::shared_ptr<const SearchTexts> buildSearchTexts(const SubscriberView& view);
    // Takes texts built ahead for `view`; texts of another view than the shown one are dropped.
    void setSearchTexts(const std::shared_ptr<const SubscriberView>& view, std::shared_ptr<const SearchTexts> texts);
    bool hasSearchTexts() const { return m_texts != nullptr; }

    // Replaces the view; the memo and the index go with the old one.
    void setView(std::shared_ptr<const SubscriberView> view);
    const std::shared_ptr<const SubscriberView>& view() const { return m_view; }

    // Positions into view()->users of the listed subscribers, in listed order; remembered while
    // the view and the inputs stay the same (and, in a window view, the day).
    const QList<int>& rows(const DisplayInputs& in, const QDateTime& now);
    // Whether rows() would sort the whole view first.
    bool waitsForSort(const DisplayInputs& in, const QDateTime& now) const;
    // What a first frame needs without sorting the rows it does not show: the listed rows, the
    // first `head` of them in their places and the rest in no set order. Nothing is remembered;
    // with a query it is rows().
    QList<int> firstRowsInOrder(const DisplayInputs& in, const QDateTime& now, int head);
    // The same as records.
    QList<Subscriber> subscribers(const DisplayInputs& in, const QDateTime& now);
    void dropMemo();
    // How many times the list was built (not taken from the memo or the results kept).
    int builds() const { return m_builds; }

private:
    // Every row's place in each sort key, as integers: a sort compares no text.
    struct SortKeys
    {
        int tierRank = 8;
        int profileRank = 0; // of the lower-cased profile among the view's profiles
        int nameRank = 0; // of the lower-cased display name; equal names share it
    };
    // A result kept for a query, under the inputs of m_memoInputs but for the query.
    struct Kept
    {
        QString lowerQuery;
        QList<int> rows;
    };
    void index();
    const FieldText& fieldText(SearchField field);
    void ensureProfileKeys();
    void ensureSortKeys();
    void ensureExpiry();
    const QList<int>& orderFor(const PppListViewOptions& options);
    // Marks in m_hits the rows whose text of `field` holds q (q not empty).
    void markRowsHolding(const QString& q, SearchField field);
    bool rowHolds(int row, const QString& q, SearchField field);
    bool sameBesidesQuery(const DisplayInputs& in, const QDate& day) const;

    std::shared_ptr<const SubscriberView> m_view;
    bool m_indexed = false;
    QList<bool> m_free;
    QList<bool> m_hasNote;
    std::shared_ptr<const SearchTexts> m_texts;
    QList<SortKeys> m_sortKeys;
    bool m_profileKeys = false; // tier and profile ranks made
    bool m_nameRanks = false;
    QList<qint64> m_expiry; // ms since the epoch; kNoExpiry for none
    QHash<int, QList<int>> m_orders; // by sort key
    std::vector<quint8> m_hits; // by row, reused from one keystroke to the next
    DisplayInputs m_memoInputs;
    QDate m_memoDay;
    QList<int> m_memo;
    bool m_memoValid = false;
    QList<Kept> m_kept; // newest last
    int m_builds = 0;
};

} // namespace orvex
