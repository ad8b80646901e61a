#include "support/fake_web_view.h"

FakeWebViewWidget::FakeWebViewWidget(QWidget *parent)
    : WebViewWidget(parent)
{}

void FakeWebViewWidget::load(const QUrl &url)
{
    loads.append(url);
    navigate(url);
}

bool FakeWebViewWidget::navigate(const QUrl &url)
{
    requested.append(url);
    if (!m_rule || !m_rule(url))
        return false;
    // A new navigation drops the pages ahead of the current one.
    m_history = m_history.mid(0, m_index + 1);
    m_history.append(url);
    m_index = int(m_history.size()) - 1;
    Q_EMIT pageStarted(url);
    return true;
}

void FakeWebViewWidget::back()
{
    if (!canGoBack())
        return;
    --m_index;
    Q_EMIT pageStarted(url());
}

void FakeWebViewWidget::forward()
{
    if (!canGoForward())
        return;
    ++m_index;
    Q_EMIT pageStarted(url());
}

QUrl FakeWebViewWidget::url() const
{
    return m_index >= 0 ? m_history.at(m_index) : QUrl();
}

void FakeWebViewWidget::finish()
{
    Q_EMIT pageFinished(url());
}

void FakeWebViewWidget::fail(const QString &description)
{
    Q_EMIT loadFailed(description);
}

WebViewWidget *FakeWebView::createView(QWidget *parent, QString &failure)
{
    if (fail) {
        failure = QStringLiteral("no engine");
        return nullptr;
    }
    ++created;
    auto *view = new FakeWebViewWidget(parent);
    last = view;
    return view;
}
