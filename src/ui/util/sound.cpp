/*
 * Loads a sound in the background and puts its player in a slot once it is ready. `prepare` gives
 * up its unique pointers, and the signal handlers then carry the raw ones until they hand both to
 * a `MediaSoundPlayer` or delete them. The slot's destructor clears a shared pointer, by which a
 * load that finishes late learns that the slot is gone.
 */
#include "ui/util/sound.h"

#include "platform/log.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

namespace tamsel::ui {

namespace {

/// Qt Multimedia's player with its own audio output. Owns the QObjects it plays through.
class MediaSoundPlayer : public SoundPlayer
{
public:
    MediaSoundPlayer(std::unique_ptr<QMediaPlayer> player, std::unique_ptr<QAudioOutput> output)
        : m_output(std::move(output)), m_player(std::move(player))
    {
    }
    void play() override
    {
        // Rewinds first, so a call during playback starts the sound over.
        m_player->setPosition(0);
        m_player->play();
    }

private:
    // Declared before the player so that it is destroyed after it; the player uses this output
    // until its own end.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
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

SoundSlot::SoundSlot() : m_source(QStringLiteral(":/sounds/ding.mp3")), m_self(std::make_shared<SoundSlot*>(this)) {}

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
    // Tested on the plain path, since QFile understands ":/" but not a qrc URL.
    if (path.isEmpty() || !QFile::exists(path))
        return;

    auto output = std::make_unique<QAudioOutput>();
    auto player = std::make_unique<QMediaPlayer>();
    player->setAudioOutput(output.get());
    QMediaPlayer* raw = player.get();
    QAudioOutput* rawOutput = output.release();
    player.release();

    // The player loads asynchronously; it becomes the program's sound only when it has loaded,
    // so a sound that cannot be opened never displaces a working one.
    auto settled = std::make_shared<bool>(false);
    QObject::connect(raw, &QMediaPlayer::mediaStatusChanged, raw,
                     [raw, rawOutput, settled, self = m_self](QMediaPlayer::MediaStatus s) {
                         // One failure can raise both a status change and an error. The shared
                         // flag lets the first handler win, so the pair is logged and deleted
                         // once.
                         if (*settled)
                             return;
                         if (s == QMediaPlayer::LoadedMedia) {
                             *settled = true;
                             QObject::disconnect(raw, nullptr, raw, nullptr);
                             if (SoundSlot* slot = *self) {
                                 slot->m_player = std::make_unique<MediaSoundPlayer>(
                                     std::unique_ptr<QMediaPlayer>(raw), std::unique_ptr<QAudioOutput>(rawOutput));
                             } else {
                                 // Deletion is deferred because the player is still emitting the
                                 // signal being handled.
                                 raw->deleteLater();
                                 rawOutput->deleteLater();
                             }
                         } else if (s == QMediaPlayer::InvalidMedia) {
                             *settled = true;
                             platform::logLine("Sound player not available: " + raw->errorString().toStdString());
                             raw->deleteLater();
                             rawOutput->deleteLater();
                         }
                     });
    QObject::connect(raw, &QMediaPlayer::errorOccurred, raw,
                     [raw, rawOutput, settled](QMediaPlayer::Error, const QString& why) {
                         if (*settled)
                             return;
                         *settled = true;
                         platform::logLine("Sound player not available: " + why.toStdString());
                         raw->deleteLater();
                         rawOutput->deleteLater();
                     });
    // Comes last, so that both handlers are connected before loading can report anything.
    raw->setSource(urlFor(path));
}

} // namespace tamsel::ui
