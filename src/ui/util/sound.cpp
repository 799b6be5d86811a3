#include "ui/util/sound.h"

#include "platform/log.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

namespace tamsel::ui {

namespace {

/// Qt Multimedia's sound effect: the decoded WAV kept in memory, played straight to the sound
/// server. Unlike a media player it builds no decoding pipeline, so preparing it loads none of the
/// system's GStreamer plugins (which cost tens of MiB once many are installed), and a machine
/// missing some of them still starts; without a sound device it stays silent.
class EffectSoundPlayer : public SoundPlayer
{
public:
    explicit EffectSoundPlayer(std::unique_ptr<QSoundEffect> effect) : m_effect(std::move(effect)) {}
    void play() override
    {
        // A close while the last ding still plays starts it again from the beginning.
        m_effect->stop();
        m_effect->play();
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

QUrl urlFor(const QString& path)
{
    // A resource path needs the qrc scheme as a URL: ":/sounds/ding.mp3" becomes
    // "qrc:/sounds/ding.mp3".
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace

SoundSlot::SoundSlot() : m_source(QStringLiteral(":/sounds/ding.wav")), m_self(std::make_shared<SoundSlot*>(this)) {}

SoundSlot::~SoundSlot()
{
    *m_self = nullptr;
}

void SoundSlot::setPlayer(std::unique_ptr<SoundPlayer> player)
{
    if (player)
        m_player = std::move(player);
}

void SoundSlot::prepare()
{
    const QString path = m_source;
    if (path.isEmpty() || !QFile::exists(path))
        return;

    auto* raw = new QSoundEffect;
    // The effect loads asynchronously; it becomes the program's sound only when it has loaded,
    // so a sound that cannot be opened never displaces a working one.
    QObject::connect(raw, &QSoundEffect::statusChanged, raw, [raw, self = m_self] {
        const QSoundEffect::Status s = raw->status();
        if (s == QSoundEffect::Ready) {
            QObject::disconnect(raw, nullptr, raw, nullptr);
            if (SoundSlot* slot = *self)
                slot->m_player = std::make_unique<EffectSoundPlayer>(std::unique_ptr<QSoundEffect>(raw));
            else
                raw->deleteLater();
        } else if (s == QSoundEffect::Error) {
            QObject::disconnect(raw, nullptr, raw, nullptr);
            platform::logLine("Sound player not available: " + raw->source().toDisplayString().toStdString() +
                              " is not a sound in WAV form");
            raw->deleteLater();
        }
    });
    raw->setSource(urlFor(path));
}

} // namespace tamsel::ui
