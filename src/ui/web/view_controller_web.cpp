// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/web/view_controller_web.h"

#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "ui/app_services.h"
#include "ui/util/screens.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <cstdlib>
#include <unistd.h>

namespace tamsel::ui {

namespace {
// Shows one web page in a window of its own, with a message page stacked behind it for loads that
// fail or take too long. The first show event starts the load, which sets a single-shot timer
// running and hands the address to the view. Whichever comes first ends the wait: a finished load
// stops the timer, while the timer running out stops the view and puts up the message. A running
// timer is therefore the mark of a load still waited for. The retry button enters the same path
// again.
constexpr int kLoadTimeoutMilliseconds = 60'000;

// The web engine refuses to start as root with its sandbox on; only root (containers, CI) runs
// without it. Must happen before the first web view exists.
void allowWebEngineForRoot()
{
    // The final 0 keeps a value already present in the environment.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}
} // namespace

ViewControllerWeb::ViewControllerWeb(AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    allowWebEngineForRoot();
    setObjectName("webPageWindow");
    setWindowTitle(tr("Tamsel"));
    // Closing destroys the window, so a pointer kept from `showPane` must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 720);

    m_webView = new QWebEngineView(this);
    m_webView->setObjectName("webView");

    m_messagePage = new QWidget(this);
    m_messagePage->setObjectName("messagePage");
    auto* messageLayout = new QVBoxLayout(m_messagePage);
    messageLayout->addStretch(1);
    m_message = new QLabel(m_messagePage);
    m_message->setObjectName("timeoutMessage");
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QFont font = m_message->font();
    font.setPointSizeF(font.pointSizeF() + 2);
    m_message->setFont(font);
    messageLayout->addWidget(m_message);
    m_retryButton = new QPushButton(tr("Try Again"), m_messagePage);
    m_retryButton->setObjectName("retryButton");
    messageLayout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    messageLayout->addStretch(1);
    connect(m_retryButton, &QPushButton::clicked, this, &ViewControllerWeb::loadStartPage);

    // The first widget added becomes the current one, so the window opens on the web view.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_webView);
    m_stack->addWidget(m_messagePage);

    auto* closeAction = new QAction(tr("Close"), this);
    closeAction->setShortcuts(closeKeys());
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    // There is no menu to hold the action; adding it to the window is what makes its shortcuts
    // work.
    addAction(closeAction);

    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(kLoadTimeoutMilliseconds);
    connect(m_timeout, &QTimer::timeout, this, &ViewControllerWeb::loadTimedOut);
    connect(m_webView, &QWebEngineView::loadFinished, this, &ViewControllerWeb::loadFinished);
    connect(m_webView, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        if (!title.isEmpty())
            setWindowTitle(title);
    });
}

ViewControllerWeb* ViewControllerWeb::showPane(AppServices& services, QWidget* parent)
{
    return services.screens.showWindow<ViewControllerWeb>(screen::kWebPage,
                                                          [&] { return new ViewControllerWeb(services, parent); });
}

QUrl ViewControllerWeb::startPage(const platform::Settings& settings)
{
    const QString setting = QString::fromStdString(settings.getString(kWebStartPageKey)).trimmed();
    QUrl url = QUrl::fromUserInput(setting);
    // Only web pages: a setting must not turn the pane into a reader of local files or scripts.
    if (!setting.isEmpty() && url.isValid() && (url.scheme() == "https" || url.scheme() == "http"))
        return url;
    // The store link gets a strict parse with no completion, so it must carry its own http or
    // https scheme; otherwise the built-in link is used.
    std::string link = settings.getString(kStoreLinkKey);
    QUrl fallback(QString::fromStdString(link));
    if (link.empty() || !fallback.isValid() || (fallback.scheme() != "https" && fallback.scheme() != "http"))
        fallback = QUrl(QString::fromUtf8(kDefaultStoreLink));
    return fallback;
}

void ViewControllerWeb::setTimeoutInterval(int milliseconds)
{
    // `loadTimedOut` reads the interval back for its message, so the text follows a changed limit.
    m_timeout->setInterval(milliseconds);
}

bool ViewControllerWeb::isShowingMessage() const
{
    return m_stack->currentWidget() == m_messagePage;
}

void ViewControllerWeb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again when a hidden window returns. The flag records that the first load
    // was started, not that it succeeded, so showing the window again keeps its page or message.
    if (!m_loaded) {
        m_loaded = true;
        loadStartPage();
    }
}

void ViewControllerWeb::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
}

void ViewControllerWeb::loadStartPage()
{
    const QUrl url = startPage(m_services.settings);
    TAMSEL_TRACE("Web page: " << url.toString().toStdString());
    // A retry comes from the message page, so the view has to be brought back first.
    m_stack->setCurrentWidget(m_webView);
    // Started before the load, because `loadFinished` ignores a result that arrives with no timer
    // running.
    m_timeout->start();
    m_webView->load(url);
}

void ViewControllerWeb::loadFinished(bool ok)
{
    if (!m_timeout->isActive())
        return; // a stop after the time-out, or a page's own later navigation
    m_timeout->stop();
    if (!ok)
        showMessage(tr("The page could not be loaded. Check your internet connection, then try again."));
}

void ViewControllerWeb::loadTimedOut()
{
    // The single-shot timer is already inactive here, so a failed finish caused by this stop is
    // ignored and cannot replace the time-out text.
    m_webView->stop();
    // Rounds up to whole seconds: 60000 gives 60, 1500 gives 2 and 200 gives 1, never 0 for a
    // positive interval.
    const int seconds = (m_timeout->interval() + 999) / 1000;
    // One whole sentence for each case rather than a number phrase put into one, so that each
    // translates as a sentence.
    showMessage(seconds == 1
                    ? tr("The page did not load within 1 second. Check your internet connection, then try again.")
                    : tr("The page did not load within %1 seconds. Check your internet connection, then try again.")
                          .arg(seconds));
}

void ViewControllerWeb::showMessage(const QString& text)
{
    TAMSEL_TRACE("Web page not shown: " << text.toStdString());
    m_message->setText(text);
    m_stack->setCurrentWidget(m_messagePage);
}

} // namespace tamsel::ui
