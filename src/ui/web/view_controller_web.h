// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QTimer;
class QWebEngineView;

namespace tamsel::platform {
class Settings;
}

namespace tamsel::ui {

struct AppServices;

/// The settings key of the web page pane's start page.
inline constexpr const char* kWebStartPageKey = "webPageStartPage";

/// The web page pane: one web view that loads the start page (a setting) when the window first
/// shows. A page that has not loaded within 60 seconds, or fails, gives way to a plain message with
/// a Try Again button, instead of a view that spins for ever.
class ViewControllerWeb : public QWidget
{
    Q_OBJECT
public:
    explicit ViewControllerWeb(AppServices& services, QWidget* parent = nullptr);

    /// Opens the pane, or brings the open one to the front.
    static ViewControllerWeb* showPane(AppServices& services, QWidget* parent);

    /// The start page: the setting when it holds a web address, else the product's page.
    static QUrl startPage(const platform::Settings& settings);

    /// How long a load may take (60 s); tests shorten it before showing the pane.
    void setTimeoutInterval(int milliseconds);
    QWebEngineView* webView() const { return m_webView; }
    /// The message shown instead of the page; visible only after a time-out or a failure.
    QLabel* message() const { return m_message; }
    bool isShowingMessage() const;

public slots:
    void loadStartPage();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadTimedOut();
    void loadFinished(bool ok);
    void showMessage(const QString& text);

    AppServices& m_services;
    QStackedLayout* m_stack = nullptr;
    QWebEngineView* m_webView = nullptr;
    QWidget* m_messagePage = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_retryButton = nullptr;
    QTimer* m_timeout = nullptr;
    bool m_loaded = false;
};

} // namespace tamsel::ui
