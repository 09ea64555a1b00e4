#pragma once

#include "app/support/support_models.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace orvex {

class TextArea;

class GradientButton;

// A manager's new ticket: a category of three, a subject (120 characters) and a description (3000,
// counted under it). Sent trimmed; closes with true once the backend took it, else shows why.
class NewSupportTicketSheet final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSubjectLimit = 120;
    static constexpr int kBodyLimit = 3000;

    explicit NewSupportTicketSheet(SupportClient client, QWidget* parent = nullptr);

    const QString& category() const { return m_category; }
    void chooseCategory(const QString& category);
    QLineEdit* subjectEdit() const { return m_subject; }
    TextArea* bodyEdit() const { return m_body; }
    const QString& error() const { return m_error; }
    bool isSending() const { return m_sending; }
    QCoro::Task<> submit();

private:
    void refresh();

    SupportClient m_client;
    QString m_category;
    QString m_error;
    bool m_sending = false;
    QList<QWidget*> m_options;
    QLineEdit* m_subject;
    TextArea* m_body;
    QLabel* m_count;
    QLabel* m_errorLabel;
    GradientButton* m_submit;
};

// Keeps a multi-line editor's text within `limit` characters, as a one-line field's maximum does.
void limitPlainText(QTextEdit* edit, int limit);

} // namespace orvex
