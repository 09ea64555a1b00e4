#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace orvex {

// Icons of the Material Icons font that ships with the application, by meaning. The value of each
// member is the glyph's code point in that font; add members here rather than writing code points
// in screens.
enum class Icon : char16_t {
    arrowBack = 0xe5c4,
    arrowForward = 0xe5c8,
    chevronLeft = 0xe5cb,
    chevronRight = 0xe5cc,
    expandMore = 0xe5cf,
    expandLess = 0xe5ce,
    keyboardArrowDown = 0xe313,
    arrowUpward = 0xe5d8,
    arrowDownward = 0xe5db,
    north = 0xf1e0,
    south = 0xf1e3,
    swapHoriz = 0xe8d4,
    close = 0xe5cd,
    closeFullscreen = 0xf1cf,
    check = 0xe5ca,
    done = 0xe876,
    doneAll = 0xe877,
    add = 0xe145,
    addCircle = 0xe147,
    removeCircle = 0xe15c,
    remove = 0xe15b,
    save = 0xe161,
    cancel = 0xe5c9,
    trash = 0xe872,
    clear = 0xe14c,
    tableChart = 0xe265,
    nightlight = 0xf03d,
    edit = 0xe3c9,
    search = 0xe8b6,
    filterList = 0xe152,
    sort = 0xe164,
    tune = 0xe429,
    moreVert = 0xe5d4,
    moreHoriz = 0xe5d3,
    menu = 0xe5d2,
    dragHandle = 0xe25d,
    refresh = 0xe5d5,
    sync = 0xe627,
    undo = 0xe166,
    restartAlt = 0xf053,
    checkCircle = 0xe86c,
    info = 0xe88e,
    warning = 0xe002,
    error = 0xe000,
    help = 0xe887,
    helpOutline = 0xe8fd,
    report = 0xe160,
    reportProblem = 0xe8b2,
    newReleases = 0xe031,
    priorityHigh = 0xe645,
    notifications = 0xe7f4,
    notificationsActive = 0xe7f7,
    campaign = 0xef49,
    home = 0xe88a,
    dashboard = 0xe871,
    spaceDashboard = 0xe66b,
    gridView = 0xe9b0,
    viewList = 0xe8ef,
    list = 0xe896,
    formatListBulleted = 0xe241,
    apps = 0xe5c3,
    settings = 0xe8b8,
    manageAccounts = 0xf02e,
    adminPanelSettings = 0xef3d,
    accountCircle = 0xe853,
    person = 0xe7fd,
    personAdd = 0xe7fe,
    people = 0xe7fb,
    group = 0xe7ef,
    groupAdd = 0xe7f0,
    badge = 0xea67,
    logout = 0xe9ba,
    lock = 0xe897,
    lockOpen = 0xe898,
    key = 0xe73c,
    vpnKey = 0xe0da,
    vpnLock = 0xe62f,
    fingerprint = 0xe90d,
    shield = 0xe9e0,
    security = 0xe32a,
    gppGood = 0xf013,
    verified = 0xef76,
    visibility = 0xe8f4,
    visibilityOff = 0xe8f5,
    mail = 0xe158,
    phone = 0xe0cd,
    chat = 0xe0b7,
    send = 0xe163,
    attachFile = 0xe226,
    supportAgent = 0xf0e2,
    schedule = 0xe8b5,
    timer = 0xe425,
    hourglassEmpty = 0xe88b,
    calendarToday = 0xe935,
    event = 0xe878,
    eventAvailable = 0xe614,
    eventBusy = 0xe615,
    today = 0xe8df,
    accessTime = 0xe192,
    history = 0xe889,
    wifi = 0xe63e,
    wifiOff = 0xe648,
    wifiTethering = 0xe1e2,
    cloudOff = 0xe2c1,
    cloudDone = 0xe2bf,
    signalCellularAlt = 0xe202,
    cellTower = 0xebba,
    router = 0xe328,
    lan = 0xeb2f,
    hub = 0xe9f4,
    devices = 0xe1b1,
    android = 0xe859,
    phoneIphone = 0xe325,
    smartphone = 0xe32c,
    settingsEthernet = 0xe8be,
    cable = 0xefe6,
    sensors = 0xe51e,
    satelliteAlt = 0xeb3a,
    radar = 0xf04e,
    speed = 0xe9e4,
    bolt = 0xea0b,
    powerSettingsNew = 0xe8ac,
    memory = 0xe322,
    storage = 0xe1db,
    globe = 0xe80b,
    language = 0xe894,
    translate = 0xe8e2,
    backup = 0xe864,
    timeline = 0xe922,
    barChart = 0xe26b,
    showChart = 0xe6e1,
    donutLarge = 0xe917,
    trendingUp = 0xe8e5,
    trendingDown = 0xe8e3,
    payments = 0xef63,
    attachMoney = 0xe227,
    moneyOff = 0xe25c,
    receipt = 0xe8b0,
    requestQuote = 0xf1b6,
    priceCheck = 0xf04b,
    savings = 0xe2eb,
    accountBalance = 0xe84f,
    accountBalanceWallet = 0xe850,
    creditCard = 0xe870,
    inventory = 0xe179,
    inventory_2 = 0xe1a1,
    shoppingCart = 0xe8cc,
    store = 0xe8d1,
    category = 0xe574,
    map = 0xe55b,
    locationOn = 0xe0c8,
    locationOff = 0xe0c7,
    myLocation = 0xe55c,
    directions = 0xe52e,
    navigation = 0xe55d,
    layers = 0xe53b,
    editLocation = 0xe568,
    openInNew = 0xe89e,
    share = 0xe80d,
    print = 0xe8ad,
    pictureAsPdf = 0xe415,
    download = 0xf090,
    upload = 0xf09b,
    contentCopy = 0xe14d,
    image = 0xe3f4,
    photoCamera = 0xe412,
    qrCode = 0xef6b,
    star = 0xe838,
    starOutline = 0xe83a,
    favorite = 0xe87d,
    bookmark = 0xe866,
    flag = 0xe153,
    label = 0xe892,
    thumbUp = 0xe8dc,
    thumbDown = 0xe8db,
    workspacePremium = 0xe7af,
    rocketLaunch = 0xeb9b,
    autoAwesome = 0xe65f,
    tipsAndUpdates = 0xe79a,
    lightbulb = 0xe0f0,
    touchApp = 0xe913,
    wavingHand = 0xe766,
    celebration = 0xea65,
    pushPin = 0xf10d,
    darkMode = 0xe51c,
    lightMode = 0xe518,
    playArrow = 0xe037,
    pause = 0xe034,
    stop = 0xe047,
    checklist = 0xe6b1,
    dangerous = 0xe99a,
    radioChecked = 0xe837,
    radioUnchecked = 0xe836,
    keyboardArrowUp = 0xe316,
    notificationsOff = 0xe7f6,
    searchOff = 0xea76,
    link = 0xe157,
    linkOff = 0xe16f,
    addLink = 0xe178,
    deviceHub = 0xe335,
    settingsInputAntenna = 0xe8bf,
    portableWifiOff = 0xe0ce,
    formatBold = 0xe238,
    formatItalic = 0xe23f,
    mood = 0xe7f2,
};

// The family name of the icon font.
QString iconFontFamily();

// The icon font with glyphs `pixelSize` logical pixels high.
QFont iconFont(qreal pixelSize);

inline QChar iconChar(Icon icon)
{
    return QChar(char16_t(icon));
}

// Draws `icon` centred in `rect`, `pixelSize` high, in `color`.
void paintIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, qreal pixelSize);

// `icon` as a QIcon for the toolkit's own buttons, drawn for the screen's pixel ratio; a checked
// button shows it in `checkedColor` when one is given.
QIcon fontIcon(Icon icon, const QColor& color, qreal pixelSize, const QColor& checkedColor = {});

// A small widget that shows one icon, centred, in a colour (the accent when none is set).
class IconLabel : public QWidget
{
    Q_OBJECT
public:
    explicit IconLabel(Icon icon, qreal pixelSize = 22, QWidget* parent = nullptr);

    void setIcon(Icon icon);
    Icon icon() const { return m_icon; }
    void setColor(const QColor& color);
    void setPixelSize(qreal pixelSize);
    // Off by default: a glyph that points along the text (send, arrows) is drawn mirrored in a
    // right-to-left layout, as the line beside it reads.
    void setTurnsWithReading(bool turns);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    qreal m_pixelSize;
    QColor m_color;
    bool m_turnsWithReading = false;
};

} // namespace orvex
