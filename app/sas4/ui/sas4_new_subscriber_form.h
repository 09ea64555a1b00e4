#pragma once

// The SAS4 new-subscriber screen: the fields the reseller's panel asks for (or the built-in ones),
// in sections on the kit's collapsible cards (the account always open), with the panel's own
// words as labels; a spinner until the six reads ended. "Add" checks the values, posts them once
// to the panel, shows the panel's refusal as it stands, and after a success refreshes the session,
// measures the panel's clock from the new subscriber's activation and closes.

#include "app/kit/page_frames.h"
#include "app/sas4/s4_new_subscriber.h"

#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace orvex {

class CollapsibleSectionCard;
class DecoratedTextField;
class GradientButton;
class Sas4SessionPart;

class Sas4NewSubscriberForm final : public PageFrame
{
    Q_OBJECT
public:
    explicit Sas4NewSubscriberForm(Sas4SessionPart& part, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> submit();
    const Sas4FormState& state() const { return m_state; }
    bool busy() const { return m_busy; }
    QString errorText() const;
    // The shown fields' keys, in form order.
    QStringList fieldKeys() const;
    QStringList sectionTitles() const;
    void setText(const QString& key, const QString& text);
    void setValue(const QString& key, const JsonValue& value);
    GradientButton* submitButton() const { return m_submit; }
    // How many times "user" was posted (tests).
    int posts() const { return m_posts; }

signals:
    void loaded();
    void submitted(bool ok);

private:
    void render();
    QWidget* fieldWidget(const JsonObject& field);
    QString choiceText(const QString& key) const;
    QList<Sas4Choice> choicesOf(const QString& key) const;
    QCoro::Task<> pick(QString key);
    void setBusy(bool busy);
    void showError(const QString& text);

    QPointer<Sas4SessionPart> m_part;
    QString m_lang;
    Sas4FormState m_state;
    bool m_busy = false;
    int m_posts = 0;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_formPage = nullptr;
    QVBoxLayout* m_sections = nullptr;
    QList<CollapsibleSectionCard*> m_cards;
    QHash<QString, bool> m_open;
    QHash<QString, DecoratedTextField*> m_choiceFields;
    QLabel* m_error = nullptr;
    GradientButton* m_submit = nullptr;
};

} // namespace orvex
