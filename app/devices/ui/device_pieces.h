#pragma once

#include "app/devices/device_records.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orvex {

class StatusDot;

// The colour of a device brand (the avatar's glyph, the editors): MikroTik and Mimosa the accent,
// UBNT green, Ruijie red, TP-Link and Cisco their own blues, any other amber.
QColor deviceTypeColor(const QString& type);
// The glyph of a brand: a router, an antenna, a hub for Mimosa and TP-Link, a switch for Ruijie and
// Cisco, and a tower for any other.
Icon brandGlyphFor(const QString& type);

// A small tinted chip: a glyph and a text (left to right) in one colour on a faint tint of it with a
// thin border; tappable when given an action.
class DeviceChip final : public QWidget
{
    Q_OBJECT
public:
    enum class Size { normal, mini };
    DeviceChip(Icon icon, QString text, QColor color, Size size = Size::normal, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // A chip without a glyph (the read-method badge, CCQ).
    void setGlyphShown(bool shown);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Icon m_icon;
    QString m_text;
    QColor m_color;
    Size m_size;
    bool m_glyph = true;
    std::function<void()> m_onTap;
};

// The device's picture with the status dot at its bottom-end corner: its model's picture, else its
// brand's, else the brand glyph in the brand's colour.
class DeviceAvatar final : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceAvatar(int size = 84, QWidget* parent = nullptr);
    void setDevice(const MonitoredDevice& device, const DeviceStatus* status);
    // The glyph alone, for a device without a record.
    void setDevice(const QString& type, const DeviceStatus* status);
    StatusDot* dot() const { return m_dot; }
    // The resource path drawn, empty while it draws the glyph.
    QString picturePath() const { return m_picture.value_or(QString()); }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_size;
    QString m_type;
    std::optional<QString> m_picture;
    bool m_pictureIsSvg = false;
    StatusDot* m_dot;
};

// One status line: "checking", offline (since when), or the uptime in green with the loss of an
// unstable device in amber. Absent when it has nothing to say.
class DeviceStatusLine final : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceStatusLine(bool centred, QWidget* parent = nullptr);
    void setStatus(const DeviceStatus* status, const QString& type, const QString& language, qint64 nowSecs);
    QString mainText() const { return m_main; }
    QString lossText() const { return m_loss; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintLine(QPainter& p, bool rtl) const;

    bool m_centred;
    QString m_main;
    QString m_loss;
    QColor m_color;
    Icon m_icon = Icon::hourglassEmpty;
    QColor m_shownColor; // what the line shows, to repaint only a change
    Icon m_shownIcon = Icon::hourglassEmpty;
};

// The live TX/RX panel of an open card: a spinner while the first details load, else the two
// rates ("—" when empty), TX in amber and RX in green.
class TxRxPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit TxRxPanel(QWidget* parent = nullptr);
    void setReading(const DeviceStatus* status, bool loading);
    QString txText() const { return m_tx; }
    QString rxText() const { return m_rx; }
    bool showsSpinner() const { return m_spinning; }
    QSize sizeHint() const override { return {200, 62}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_spinner;
    QString m_tx;
    QString m_rx;
    bool m_spinning = false;
};

// A small square button of the cards: the colour's tint and ring around the glyph.
class CardIconButton final : public QWidget
{
    Q_OBJECT
public:
    CardIconButton(Icon icon, QColor color, QString tooltip, std::function<void()> onTap, int box = 24, int glyph = 13,
        QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_box, m_box}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    std::function<void()> m_onTap;
    int m_box;
    int m_glyph;
};

// The monospace face of addresses, MACs and raw replies.
QFont deviceMonoFont(qreal pixelSize, int weight);

// The round close button of the device views' headers: a grey cross, tooltip "close".
class DeviceCloseButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DeviceCloseButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Places a sheet or dialog again once the rows its content just made are shown (rows made in a
// shown widget appear a turn of the event loop later, and count for its height only then).
void relayoutRouteLater(QWidget* content);

// The device's address as an underlined accent link that opens "http://" + address; "—" in grey
// and inert when empty.
QLabel* deviceAddressLink(const QString& address, QWidget* parent = nullptr);

} // namespace orvex
