// The sample help centre: two locales of one small tree of categories, sections and articles.

#include "sample_backend/earthlink_support.h"

#include "sample_backend/earthlink_panel.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Answers three groups of requests from fixed data: account calls, a read-only help centre and a
// few small HTML pages. The account calls and the pages return nullopt for a path or method they
// don't handle, while the help centre sends its own 404 or 405 once its prefix matches. Its data
// are three static lists joined by ids: a section holds its category's id and an article its
// section's id. An article's own id isn't stored but comes from its place in the list. The
// handlers read the account and change nothing in it.
struct HelpArticle
{
    qint64 section;
    QString titleAr;
    QString titleEn;
    QString bodyAr;
    QString bodyEn;
    // False makes articleObject send a null html_url; here only the invoices article does so.
    bool link = true;
};

struct HelpSection
{
    qint64 id;
    qint64 category;
    QString nameAr;
    QString nameEn;
};

struct HelpCategory
{
    qint64 id;
    QString nameAr;
    QString nameEn;
    QString descriptionAr;
    QString descriptionEn;
};

// The featured category (360002237219) comes last here: the program puts it first.
const QList<HelpCategory>& categories()
{
    // Built on the first call and then shared, so the returned reference stays valid for the rest
    // of the run. The two lists below work the same way.
    static const QList<HelpCategory> list = {
        {360001000101, u"الحساب والرصيد"_s, u"Account and balance"_s, u"<p>الإيداع والتحويل والفواتير</p>"_s,
            u"<p>Deposits, transfers and <b>invoices</b></p>"_s},
        {360001000102, u"الاشتراكات"_s, u"Subscriptions"_s, u"التجديد وتغيير الباقات"_s,
            u"Renewals and plan changes"_s},
        {360002237219, u"الأسئلة الأكثر شيوعاً"_s, u"Most asked questions"_s, u"ابدأ من هنا"_s, u"Start here"_s},
    };
    return list;
}

const QList<HelpSection>& sections()
{
    // The spaces around the first names go out as they stand, since nothing here trims them.
    static const QList<HelpSection> list = {
        {360010000201, 360001000101, u"  الإيداع  "_s, u"  Deposits  "_s},
        {360010000202, 360001000101, u"الفواتير"_s, u"Invoices"_s},
        {360010000203, 360001000102, u"التجديد"_s, u"Renewals"_s},
        {360010000204, 360002237219, u"البداية"_s, u"Getting started"_s},
    };
    return list;
}

const QList<HelpArticle>& articles()
{
    // The order matters: ids and link numbers come from the position, so a row put in the middle
    // renumbers those after it. New articles belong at the end. No tag is stripped from a body
    // before it is sent.
    static const QList<HelpArticle> list = {
        {360010000201, u"كيف أشحن رصيدي؟"_s, u"How do I top up my balance?"_s,
            u"<p>افتح <b>الوكلاء والرصيد</b> ثم اختر الإيداع.</p><ul><li>بطاقة</li><li>تحويل</li></ul>"_s,
            u"<p>Open <b>Affiliates &amp; balance</b> and choose a deposit.</p><ul><li>Card</li><li>Transfer</li></ul>"_s},
        {360010000202, u"أين أجد فواتيري؟"_s, u"Where are my invoices?"_s, u"<p>في صفحة المدفوعات.</p>"_s,
            u"<p>On the payments page.</p>"_s, false},
        {360010000203, u"تجديد اشتراك منتهٍ"_s, u"Renewing an expired subscription"_s,
            u"<p>اضغط <i>تجديد</i> في بطاقة المشترك.</p>"_s,
            u"<p>Press <i>Refill</i> on the subscriber's card.</p><script>alert(1)</script>"_s},
        {360010000204, u"أول خطوة بعد التسجيل"_s, u"The first step after signing up"_s,
            u"<h2>مرحباً</h2><p>اربط حسابك.</p>"_s, u"<h2>Welcome</h2><p>Link your account.</p>"_s},
    };
    return list;
}

// Puts the items under the given key and reports page 1 of 1, so the whole list is in one reply
// whatever its length.
Reply listReply(const char* key, json::array items)
{
    Reply r;
    r.status = 200;
    r.body[key] = std::move(items);
    r.body["page"] = 1;
    r.body["page_count"] = 1;
    return r;
}

// The index is the article's place in articles(), not in the results, so a search and a section
// listing give it the same id. Index 0 becomes id 360020000300 with a link ending in 1.
json::object articleObject(const HelpArticle& a, qsizetype index, bool arabic)
{
    json::object o;
    o["id"] = 360020000300 + index;
    o["title"] = jsonText(arabic ? a.titleAr : a.titleEn);
    o["body"] = jsonText(arabic ? a.bodyAr : a.bodyEn);
    if (a.link)
        o["html_url"] = jsonText(u"https://help.example.invalid/hc/articles/"_s + QString::number(index + 1));
    else
        o["html_url"] = nullptr;
    return o;
}

QString panelDate(const QDateTime& at)
{
    // Day, month and hour have no leading zero and the clock has 12 hours: 14:07:09 on 5 March
    // 2024 is "5/3/2024 2:07:09 PM".
    return at.toString(u"d/M/yyyy h:mm:ss AP"_s);
}

// 25 announcements, ids 101 to 125, one a day back from the world's day; 104 and 117 are pinned.
QList<json::object> announcementRows(const QDateTime& now, bool pascal)
{
    QList<json::object> rows;
    // Newest first: 125 is dated now and 101 is dated 24 days earlier.
    for (int id = 125; id >= 101; --id) {
        json::object o;
        const bool pinned = id == 104 || id == 117;
        // A Pascal-case row sends its id as text, a camel-case row as a number. Both arms are
        // wrapped in json::value because the ternary needs one common type.
        o[pascal ? "AnnouncementId" : "announcementId"]
            = pascal ? json::value(jsonText(QString::number(id))) : json::value(id);
        QString title = u"Service note %1"_s.arg(id);
        if (id == 125)
            title = u"<b>New</b> plans &amp; prices"_s;
        if (pinned)
            title = id == 117 ? u"Maintenance window on Friday"_s : u"Support phone numbers"_s;
        // The panel's own misspelt key comes first.
        o[pascal ? "AnnouncementTitle" : "announcementTtitle"] = jsonText(title);
        o[pascal ? "AnnouncementBody" : "announcementBody"]
            = jsonText(id == 125 ? u"<p>From next month:</p><ul><li>Plus 35,000</li><li>Turbo 45,000</li></ul>"_s
                                 : u"Announcement %1 for resellers. Fish & chips stay as typed."_s.arg(id));
        // This key and the two link keys keep one spelling in both row styles.
        o["announcementPublishDate"] = jsonText(panelDate(now.addDays(id - 125)));
        o[pascal ? "AnnouncementPinnedFlag" : "announcementPinnedFlag"] = pinned;
        // Ids 105, 110, 115, 120 and 125 carry a link, and only 120 has a title for it; the others
        // send null.
        if (id % 5 == 0) {
            o["announcementLink"] = jsonText(u"https://example.invalid/news/%1"_s.arg(id));
            o["announcementLinkTitle"] = id == 120 ? json::value(jsonText(u"Read more"_s)) : json::value(nullptr);
        }
        rows.append(std::move(o));
        // Flips the key style for the next row. Starting from false, odd ids are camel case and
        // even ones Pascal case, so the pinned 117 and 104 show both spellings of the flag.
        pascal = !pascal;
    }
    return rows;
}

} // namespace

std::optional<Reply> answerEarthlinkSupportCalls(
    World& world, ElSampleAccount& account, const SampleRequest& request, const QString& path)
{
    // Any method but POST counts as a read for the announcements; the other two calls need POST. A
    // known path with the wrong method falls through to nullopt.
    const bool post = request.method() == "POST";
    if (path == u"announcements/all" && !post)
        return earthlinkPage(announcementRows(world.now(), false), request);
    if (path == u"reports/usersSubscriptions" && post) {
        int active = 0;
        int expired = 0;
        // The panel's "renewed" counts this month's refills, as the program counts them from the rows.
        int renewed = 0;
        const QDate today = world.now().date();
        for (const ElSampleSubscriber& sub : account.subscribers) {
            // A subscriber without a valid expiry counts as active, so active and expired add up
            // to allUsers.
            if (sub.expiresAt.isValid() && sub.expiresAt < world.now())
                ++expired;
            else
                ++active;
            const QDate refill = sub.lastRefill.date();
            // Year and month must both match: on 3 May, a refill of 1 May counts, but one of 30
            // April or of last May doesn't.
            if (sub.lastRefill.isValid() && refill.year() == today.year() && refill.month() == today.month())
                ++renewed;
        }
        json::object o;
        o["allUsers"] = account.subscribers.size();
        // This count and renewedUsers go out as text, the other counts as numbers.
        o["activeUsers"] = jsonText(QString::number(active));
        o["expiredUsers"] = expired;
        // A fixed figure, like manualInactiveUsers below, not counted from the subscribers.
        o["newUsers"] = 14;
        o["renewedUsers"] = jsonText(QString::number(renewed));
        o["manualInactiveUsers"] = 3;
        return earthlinkOk(std::move(o));
    }
    if (path == u"chat/token" && post) {
        // The token is made from the user name alone, so an account gets the same one each time.
        Reply r;
        r.status = 200;
        // A token with "+" and "/": the program must send it encoded.
        r.body["access_token"] = jsonText(u"chat+"_s + account.username + u"/t0k="_s);
        r.body["expires_in"] = 3600;
        return r;
    }
    return std::nullopt;
}

std::optional<Reply> answerEarthlinkHelpCentre(const SampleRequest& request)
{
    const QString prefix = QString(kSampleHelpCentrePrefix) + u"api/v2/help_center/"_s;
    // Tested before the method, so a path outside the help centre gives nullopt whatever the
    // method.
    if (!request.path().startsWith(prefix))
        return std::nullopt;
    if (request.method() != "GET")
        return Reply::failure(405, u"Method not allowed."_s);
    const QString path = request.path().mid(prefix.size());
    // The search path has no locale segment, so it must be matched before the split below, which
    // would refuse "articles" as an unknown locale.
    if (path == u"articles/search.json") {
        // Any locale other than "ar", or none, searches the English texts.
        const bool arabic = request.text(u"locale") == u"ar"_s;
        const QString query = request.text(u"query").trimmed();
        json::array results;
        for (qsizetype i = 0; i < articles().size(); ++i) {
            const HelpArticle& a = articles()[i];
            const QString title = arabic ? a.titleAr : a.titleEn;
            const QString body = arabic ? a.bodyAr : a.bodyEn;
            // An empty query finds nothing; without this test it would match every article, as
            // each string contains the empty one. Bodies are searched with their markup, so "ul"
            // matches a list tag.
            if (!query.isEmpty()
                && (title.contains(query, Qt::CaseInsensitive) || body.contains(query, Qt::CaseInsensitive)))
                results.push_back(articleObject(a, i, arabic));
        }
        return listReply("results", std::move(results));
    }
    const QStringList parts = path.split(u'/');
    // An empty path splits into one empty part and so ends here as well.
    if (parts.isEmpty() || (parts[0] != u"ar"_s && parts[0] != u"en-us"_s))
        return Reply::notFound(u"Unknown locale"_s);
    const bool arabic = parts[0] == u"ar"_s;
    if (parts.size() == 2 && parts[1] == u"categories.json") {
        json::array items;
        for (const HelpCategory& c : categories()) {
            json::object o;
            o["id"] = c.id;
            o["name"] = jsonText(arabic ? c.nameAr : c.nameEn);
            o["description"] = jsonText(arabic ? c.descriptionAr : c.descriptionEn);
            items.push_back(std::move(o));
        }
        // An entry that is no object: the program skips it.
        items.push_back("not a category");
        return listReply("categories", std::move(items));
    }
    if (parts.size() == 4 && parts[1] == u"categories" && parts[3] == u"sections.json") {
        // "en-us/categories/360001000101/sections.json" has four parts and lists Deposits and
        // Invoices. An id that isn't a number becomes 0, which no section uses, so the reply is an
        // empty list with status 200, not a 404.
        const qint64 category = parts[2].toLongLong();
        json::array items;
        for (const HelpSection& s : sections()) {
            if (s.category != category)
                continue;
            json::object o;
            o["id"] = s.id;
            o["name"] = jsonText(arabic ? s.nameAr : s.nameEn);
            o["description"] = nullptr;
            items.push_back(std::move(o));
        }
        return listReply("sections", std::move(items));
    }
    if (parts.size() == 4 && parts[1] == u"sections" && parts[3] == u"articles.json") {
        const qint64 section = parts[2].toLongLong();
        json::array items;
        // Goes by index because articleObject needs the position to make the id.
        for (qsizetype i = 0; i < articles().size(); ++i)
            if (articles()[i].section == section)
                items.push_back(articleObject(articles()[i], i, arabic));
        return listReply("articles", std::move(items));
    }
    return Reply::notFound(u"Unknown help centre path"_s);
}

std::optional<Reply> answerEarthlinkWebPage(const QByteArray& method, const QString& path)
{
    if (method != "GET")
        return std::nullopt;
    QString title;
    QString text;
    // Paths are compared whole and by case; only the chat page is also accepted without its final
    // slash.
    if (path == u"earthlink/portal/Support/Tickets.aspx"_s) {
        title = u"Tickets"_s;
        text = u"The sample admin portal's tickets: the replies stand under each ticket."_s;
    } else if (path == u"earthlink/portal/Reports/LinkStats.aspx"_s) {
        title = u"Link statistics"_s;
        text = u"The sample admin portal's link statistics."_s;
    } else if (path == u"earthlink/chat/"_s || path == u"earthlink/chat"_s) {
        title = u"Chat"_s;
        text = u"The sample support chat of EarthLink."_s;
    } else {
        return std::nullopt;
    }
    // Title and text go in unescaped, which holds only while they are the fixed texts above. Text
    // from a request would have to be escaped first.
    const QString html = u"<!doctype html><html><head><meta charset=\"utf-8\"><title>"_s + title
        + u"</title></head><body><h1>"_s + title + u"</h1><p>"_s + text + u"</p></body></html>"_s;
    return Reply::fileDownload(html.toUtf8(), "text/html; charset=utf-8", QString());
}

} // namespace orvex::sample
