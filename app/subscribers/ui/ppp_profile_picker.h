#pragma once

#include <QAbstractButton>
#include <QStringList>

#include <optional>

namespace orvex {

// The text under a free profile's name: "default" and "ADMIN" (exact names) only.
std::optional<QString> profileDescription(const QString& profile);

// The profile field of the PPPoE forms: a plan icon, the caption, the chosen profile (or "—") with
// the free profiles' description under it, and a chooser mark. A tap, while there are profiles to
// choose from, opens the option sheet; a confirmed name is reported through `changed`.
class PppProfilePicker final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PppProfilePicker(const QString& label, QWidget* parent = nullptr);

    void setValue(const std::optional<QString>& value);
    void setProfiles(const QStringList& profiles);
    void setLoading(bool loading);
    // The sheet's title; the label when none.
    void setTitle(const QString& title) { m_title = title; }
    std::optional<QString> value() const { return m_value; }
    bool isLoading() const { return m_loading; }
    // What the tap offers as current: the value, else the first profile.
    QString currentOption() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

signals:
    void changed(const QString& profile);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pick();
    void sync();

    QString m_label;
    QString m_title;
    std::optional<QString> m_value;
    QStringList m_profiles;
    bool m_loading = false;
    QWidget* m_spinner = nullptr;
};

} // namespace orvex
