/*
 * Prepares the demo video by running ffmpeg: one MP4 film and, for each channel with a picture of
 * its own, a folder of HLS segments. ensure() drives it all: it checks a stamp file, takes a lock
 * shared between processes, clears the folder, encodes everything and writes the stamp last. A run
 * that stops halfway therefore leaves no stamp, and the next call starts over. filmFile() and
 * hlsDir() give the places where the results lie.
 */
#include "sample_media.h"

#include "live_tv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>

namespace {

// Bump when the generated media changes shape, so old caches are rebuilt.
const QString kStamp = QStringLiteral("media-v2");
// drawtext opens these files itself, so encoding fails on a machine that lacks them at these
// paths.
const QString kBoldFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
const QString kMonoFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");

// Backslashes go first; otherwise the ones added for the later characters would be doubled. "A:B"
// becomes "A\:B", since a bare colon would end the option.
QString escapeDrawtext(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return text;
}

// Text must arrive already escaped for drawtext. y is an ffmpeg expression, not just a number:
// "h-60" on a 360 pixel high frame puts the caption at 300. The "%{pts" captions survive arg(),
// which replaces only a percent sign followed by a digit.
QString label(const QString &text, const QString &font, const QString &y, int size, const QString &colour)
{
    return QStringLiteral(
               "drawtext=fontfile=%1:text='%2':x=20:y=%3:fontsize=%4:fontcolor=%5:box=1:boxcolor=black@0.6:boxborderw=6")
        .arg(font, text, y)
        .arg(size)
        .arg(colour);
}

} // namespace

SampleMedia::SampleMedia(QString mediaDir) : m_mediaDir(std::move(mediaDir)) { }

QString SampleMedia::filmFile() const
{
    return QDir(m_mediaDir).filePath(QStringLiteral("sample.mp4"));
}

QString SampleMedia::hlsDir() const
{
    return QDir(m_mediaDir).filePath(QStringLiteral("hls"));
}

// Blocks the caller while ffmpeg works. error must point to a string, as it is written without a
// null check.
bool SampleMedia::run(const QStringList &arguments, QString *error) const
{
    QProcess p;
    // ffmpeg reports on stderr; merging the channels lets readAll() below pick those messages up.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -y makes ffmpeg overwrite existing output instead of asking, as nobody is there to answer.
    p.start(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")}
            + arguments);
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("ffmpeg did not start: ") + p.errorString();
        return false;
    }
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(p.readAll()).left(400);
        return false;
    }
    return true;
}

// Returns at once when the stamp matches. The stamp holds only kStamp, so other channels or
// segment lengths do not cause a rebuild by themselves.
bool SampleMedia::ensure(const QList<SampleChannel> &channels, int segmentSeconds, int loopSegments, QString *error)
{
    const QDir media(m_mediaDir);
    const QString stampFile = media.filePath(QStringLiteral("ready"));
    auto ready = [&] {
        QFile stamp(stampFile);
        return stamp.open(QIODevice::ReadOnly) && QString::fromUtf8(stamp.readAll()).trimmed() == kStamp;
    };
    if (ready())
        return true;
    // The lock file lies beside the media folder, so the parent must exist before locking. Inside
    // the folder it would be deleted by the clearing below.
    QDir().mkpath(QFileInfo(m_mediaDir).absolutePath());
    QLockFile lock(m_mediaDir + QStringLiteral(".lock"));
    // With 0 a lock is never judged stale by its age, so a long encode in another process keeps
    // its hold. The wait below lasts up to five minutes.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(300000)) {
        *error = QStringLiteral("media folder is locked: ") + m_mediaDir;
        return false;
    }
    // Another process may have finished while we waited for the lock.
    if (ready())
        return true;
    // Leftovers of an older or interrupted run go first, so old segments cannot be taken for new
    // ones. Creating hlsDir() brings the media folder back too.
    QDir(media.path()).removeRecursively();
    QDir().mkpath(hlsDir());

    // Length of each channel's clip in seconds: segments of 4 seconds, 15 of them, make 60.
    const QString loop = QString::number(segmentSeconds * loopSegments);
    // The temporary name still ends in .mp4 because ffmpeg picks the container from the extension.
    const QString filmTmp = filmFile() + QStringLiteral(".tmp.mp4");
    if (!run({QStringLiteral("-f"),
              QStringLiteral("lavfi"),
              QStringLiteral("-i"),
              QStringLiteral("testsrc2=size=640x360:rate=25:duration=30"),
              QStringLiteral("-f"),
              QStringLiteral("lavfi"),
              QStringLiteral("-i"),
              QStringLiteral("sine=frequency=330:beep_factor=4:duration=30"),
              QStringLiteral("-vf"),
              label(QStringLiteral("VYX демо-фильм"), kBoldFont, QStringLiteral("20"), 30, QStringLiteral("white"))
                  + QLatin1Char(',')
                  + label(QStringLiteral("%{pts\\:hms}"), kMonoFont, QStringLiteral("h-60"), 30, QStringLiteral("yellow")),
              QStringLiteral("-c:v"),
              QStringLiteral("libx264"),
              QStringLiteral("-preset"),
              QStringLiteral("veryfast"),
              QStringLiteral("-crf"),
              QStringLiteral("28"),
              QStringLiteral("-pix_fmt"),
              QStringLiteral("yuv420p"),
              QStringLiteral("-c:a"),
              QStringLiteral("aac"),
              QStringLiteral("-b:a"),
              QStringLiteral("96k"),
              QStringLiteral("-movflags"),
              QStringLiteral("+faststart"),
              filmTmp},
             error))
        return false;
    // QFile::rename() refuses to replace an existing file, so the target is removed first.
    QFile::remove(filmFile());
    QFile::rename(filmTmp, filmFile());

    const QStringList patterns = {QStringLiteral("testsrc"), QStringLiteral("testsrc2"), QStringLiteral("smptebars"),
                                  QStringLiteral("rgbtestsrc")};
    int n = 0;
    for (const SampleChannel &c : channels) {
        // Skipped channels get no folder and do not advance n, so patterns and tones are handed
        // out only among encoded channels.
        if (!c.hasVideo || c.videoOf)
            continue;
        const QString dir = QDir(hlsDir()).filePath(QStringLiteral("ch%1").arg(c.id));
        QDir().mkpath(dir);
        // HLS can cut only at a keyframe. At 25 frames a second, a 4 second segment needs one
        // every 100 frames; using the same minimum and turning scene cuts off below prevents extra
        // ones.
        const QString gop = QString::number(25 * segmentSeconds);
        if (!run({QStringLiteral("-f"),
                  QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  patterns[n++ % patterns.size()] + QStringLiteral("=size=512x288:rate=25:duration=") + loop,
                  QStringLiteral("-f"),
                  QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=%1:duration=%2").arg(220 + 40 * n).arg(loop),
                  QStringLiteral("-vf"),
                  label(escapeDrawtext(c.name), kBoldFont, QStringLiteral("16"), 28, QStringLiteral("white")) + QLatin1Char(',')
                      + label(QStringLiteral("LIVE %{pts\\:hms}"), kMonoFont, QStringLiteral("h-50"), 24,
                              QStringLiteral("yellow")),
                  QStringLiteral("-c:v"),
                  QStringLiteral("libx264"),
                  QStringLiteral("-preset"),
                  QStringLiteral("ultrafast"),
                  QStringLiteral("-crf"),
                  QStringLiteral("32"),
                  QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"),
                  QStringLiteral("-g"),
                  gop,
                  QStringLiteral("-keyint_min"),
                  gop,
                  QStringLiteral("-sc_threshold"),
                  QStringLiteral("0"),
                  QStringLiteral("-c:a"),
                  QStringLiteral("aac"),
                  QStringLiteral("-b:a"),
                  QStringLiteral("64k"),
                  QStringLiteral("-f"),
                  QStringLiteral("hls"),
                  QStringLiteral("-hls_time"),
                  QString::number(segmentSeconds),
                  QStringLiteral("-hls_list_size"),
                  QStringLiteral("0"),
                  QStringLiteral("-hls_segment_filename"),
                  QDir(dir).filePath(QStringLiteral("seg%d.ts")),
                  QDir(dir).filePath(QStringLiteral("index.m3u8"))},
                 error))
            return false;
        // Numbering starts at seg0.ts, so 15 segments means seg0 to seg14 must exist. A gap fails
        // the whole call before the stamp is written.
        for (int i = 0; i < loopSegments; ++i)
            if (!QFile::exists(QDir(dir).filePath(QStringLiteral("seg%1.ts").arg(i)))) {
                *error = QStringLiteral("ffmpeg made fewer segments than expected in ") + dir;
                return false;
            }
    }
    // QSaveFile puts the stamp in place only on commit(), so another process calling ready() does
    // not see a half-written one.
    QSaveFile done(stampFile);
    if (!done.open(QIODevice::WriteOnly))
        return false;
    done.write(kStamp.toUtf8());
    return done.commit();
}
