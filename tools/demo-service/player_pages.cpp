/*
 * Answers for the hosts around a web player: the page host, the download hosts and the advertising
 * host. watchPage() frames the address it is given, and embedPage() finds a film by its collapse
 * id and builds the player page with its scripts, advertising and download link. That link carries
 * the page's own address to downloadHost(), which redirects to a file address and then serves it.
 * All video comes from one sample file, which film() keeps in memory for both the player and the
 * downloads.
 */
#include "player_pages.h"

#include "sample_catalogue.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace {

// Lengths of the pretended timeline, 2700 and 1440 seconds, passed to longFilmScript(); the sample
// file itself is much shorter.
constexpr int kFilmSeconds = 45 * 60;
constexpr int kEpisodeSeconds = 24 * 60;

// Escapes the double quote but not the single one, so attributes filled with the result must use
// double quotes.
QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

HttpResponse page(const QString &body, int status = 200)
{
    return HttpResponse::text(body.toUtf8(), "text/html; charset=utf-8", status);
}

// A visible marker that an advertising resource got through.
QByteArray adScript(const QString &label)
{
    return QStringLiteral("(function(){var d=document.createElement('div');d.className='vyx-ad';"
                          "d.textContent='%1';d.style.cssText='position:fixed;right:12px;top:%2px;z-index:99;"
                          "background:#e53935;color:#fff;padding:6px 10px;font:14px sans-serif;border-radius:6px';"
                          "(document.body||document.documentElement).appendChild(d);"
                          "window.__vyxAdsLoaded=(window.__vyxAdsLoaded||[]).concat(['%1']);})();\n")
        .arg(label)
        .arg(12 + 40 * int(qHash(label) % 4))
        .toUtf8();
}

// A five-second advertisement video over the player, marked data-ad the way
// real players mark theirs; the film waits until it has gone.
QByteArray prerollScript()
{
    // The fragment #t=0,5 makes the browser pause at five seconds instead of ending, so the pause
    // listener is the usual way out; a pause at 2 s is below 4.9 and ignored. The eight-second
    // timer covers a video that never plays. done() returns early once the box is gone, so the
    // film is resumed a single time. The first check keeps a second load of the script from adding
    // another box.
    return QByteArrayLiteral(
        "(function(){if(window.__vyxPreroll)return;window.__vyxPreroll=true;"
        "var film=document.getElementById('player');if(film)film.pause();"
        "var box=document.createElement('div');box.id='vyx-preroll';"
        "box.style.cssText='position:fixed;left:0;top:0;right:0;bottom:44px;z-index:50;background:#000';"
        "var ad=document.createElement('video');ad.setAttribute('data-ad','1');ad.muted=true;ad.autoplay=true;"
        "ad.playsInline=true;ad.src='/media/sample.mp4#t=0,5';ad.style.cssText='width:100%;height:100%';"
        "box.appendChild(ad);(document.body||document.documentElement).appendChild(box);"
        "function "
        "done(){if(!box.parentNode)return;ad.pause();box.parentNode.removeChild(box);if(film)film.play().catch(function(){});}"
        "ad.addEventListener('pause',function(){if(ad.currentTime>=4.9)done();});"
        "ad.addEventListener('ended',done);setTimeout(done,8000);ad.play().catch(function(){});})();\n");
}

// Remembers every remote command the host sends (window.__vyxCommands) and
// shows the last one in the bar, wrapping whatever page script defines the
// command function later.
QString commandRecorder()
{
    // This has to run before the page script that assigns the command function, so embedPage()
    // puts it in the head. Until the assignment, reading the property gives null, and a host
    // testing for the function finds none. Afterwards each read returns a wrapper that logs the
    // command, shows it and passes it on with the page's own return value.
    return QStringLiteral("<script>(function(){var log=window.__vyxCommands=[];var own=null;"
                          "function show(w){var s=document.getElementById('vyx-remote');if(s)s.textContent='Пульт: '+w;}"
                          "Object.defineProperty(window,'__davEzCommand',{configurable:true,"
                          "get:function(){return own&&function(w){log.push(String(w));show(String(w));return own(w);};},"
                          "set:function(f){own=f;}});})();</script>");
}

// The sample file is 30 s long; a film is not. The page plays it in a loop
// under a timeline of the film's length, so that the video's currentTime and
// duration read, seek and end as a real film's would. The bar shows the time.
QString longFilmScript(int seconds)
{
    // Here at is the position in the film and last the previous position in the sample. Each
    // timeupdate adds the difference: a loop from 29.8 to 0.1 gives -29.7, so the new position 0.1
    // is used instead. Steps of 2 s or more are dropped as jumps. A seek moves at only, clamped to
    // 0..D, and leaves the sample where it is, so the seeked event is sent by hand. So is ended,
    // because a looping video never fires it.
    return QStringLiteral(
               "<script>(function(){var v=document.getElementById('player');if(!v)return;var D=%1;"
               "var ct=Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype,'currentTime');"
               "var real=function(){return ct.get.call(v);};var at=0,last=0,done=false;v.loop=true;"
               "function clock(t){t=Math.floor(t);var h=Math.floor(t/3600),m=Math.floor(t/60)%60,s=t%60;"
               "return (h?h+':'+(m<10?'0':''):'')+m+':'+(s<10?'0':'')+s;}"
               "function show(){var e=document.getElementById('vyx-time');if(e)e.textContent=clock(at)+' / '+clock(D);}"
               "Object.defineProperty(v,'duration',{configurable:true,get:function(){return D;}});"
               "Object.defineProperty(v,'ended',{configurable:true,get:function(){return done;}});"
               "Object.defineProperty(v,'currentTime',{configurable:true,get:function(){return at;},"
               "set:function(x){at=Math.max(0,Math.min(D,Number(x)||0));done=false;last=real();show();"
               "v.dispatchEvent(new Event('seeked'));}});"
               "v.addEventListener('timeupdate',function(){var t=real(),d=t-last;last=t;if(d<0)d=t;"
               "if(d>0&&d<2&&!done){at=Math.min(D,at+d);if(at>=D){done=true;v.pause();v.dispatchEvent(new "
               "Event('ended'));}}show();});"
               "show();})();</script>")
        .arg(seconds);
}

} // namespace

// The sample file is not opened here; film() reads it on the first request.
PlayerPages::PlayerPages(const DemoConfig &config, const SampleCatalogue &catalogue, QString filmFile)
    : m_config(config), m_catalogue(catalogue), m_filmFile(std::move(filmFile))
{ }

// Path and host have to stay in step with what playerHost() serves and embedPage() loads.
QString PlayerPages::popunderUrl() const
{
    return m_config.origin(m_config.playerPagesHost) + QStringLiteral("/ads/popunder.js");
}

QString PlayerPages::prerollUrl() const
{
    return m_config.origin(m_config.playerPagesHost) + QStringLiteral("/ads/preroll.js");
}

// A prefix without a scheme, not a full address: it matches the start of /ads/premium-banner.js on
// the player host.
QString PlayerPages::premiumBannerRule() const
{
    return m_config.playerPagesHost + QStringLiteral("/ads/premium");
}

HttpResponse PlayerPages::film()
{
    // Empty bytes double as "not loaded yet", so after a failed read the next request tries again
    // and a file that turns up later is found without a restart.
    if (m_filmBytes.isEmpty()) {
        QFile f(m_filmFile);
        if (f.open(QIODevice::ReadOnly))
            m_filmBytes = f.readAll();
    }
    if (m_filmBytes.isEmpty())
        return HttpResponse::text("sample video missing\n", "text/plain", 503);
    HttpResponse r = HttpResponse::text(m_filmBytes, "video/mp4");
    // Browsers fetch and seek video through byte ranges, hence the flag.
    r.rangeable = true;
    return r;
}

HttpResponse PlayerPages::playerHost(const HttpRequest &request)
{
    const QString &path = request.path;
    if (path == QLatin1String("/video.watch.php"))
        return watchPage(request);
    if (path.startsWith(QLatin1String("/embed/movie/")))
        return embedPage(request, false);
    if (path.startsWith(QLatin1String("/embed/trailer/")))
        return embedPage(request, true);
    if (path == QLatin1String("/media/sample.mp4"))
        return film();
    // The advertising scripts are answered only on the address equal to playerPagesHost. Pages and
    // video above are matched by path alone, and anything left over falls through to the 404 page.
    if (request.localAddress.toString() == m_config.playerPagesHost) {
        if (path == QLatin1String("/ads/popunder.js"))
            return HttpResponse::text(adScript(QStringLiteral("Реклама: всплывающее окно")), "text/javascript");
        // The visible marker and the video script travel as one response, so blocking this address
        // stops both.
        if (path == QLatin1String("/ads/preroll.js"))
            return HttpResponse::text(adScript(QStringLiteral("Реклама перед фильмом")) + prerollScript(), "text/javascript");
        if (path == QLatin1String("/ads/premium-banner.js"))
            return HttpResponse::text(adScript(QStringLiteral("Реклама для бесплатных")), "text/javascript");
    }
    return page(QStringLiteral("<!doctype html><meta charset=utf-8><title>404</title><p>Страница не найдена"), 404);
}

HttpResponse PlayerPages::watchPage(const HttpRequest &request) const
{
    const QString conclusion = request.queryValue(QStringLiteral("conclusion"));
    // Strict mode reports a malformed address as invalid instead of repairing it.
    const QUrl inner(conclusion, QUrl::StrictMode);
    if (conclusion.isEmpty())
        return page(QStringLiteral("<!doctype html><meta charset=utf-8><title>Ошибка</title><p>Нет параметра conclusion"), 400);
    // The frame takes absolute web addresses only: "/embed/movie/1" has no scheme and gets a 400,
    // as does a data: address.
    if (!inner.isValid() || (inner.scheme() != QLatin1String("https") && inner.scheme() != QLatin1String("http"))
        || inner.host().isEmpty())
        return page(QStringLiteral("<!doctype html><meta charset=utf-8><title>Ошибка</title><p>Некорректный conclusion"), 400);
    // The address is percent-encoded first and HTML-escaped second, so "?a=1&b=2" is written as
    // "?a=1&amp;b=2" and the browser reads the original back.
    return page(
        QStringLiteral(
            "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>Просмотр</title>"
            "<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}"
            "iframe{border:0;width:100%;height:100%;display:block}</style></head><body>"
            "<iframe id=\"vyx-frame\" src=\"%1\" allow=\"autoplay; fullscreen; encrypted-media\" allowfullscreen></iframe>"
            "</body></html>")
            .arg(html(inner.toString(QUrl::FullyEncoded))));
}

HttpResponse PlayerPages::embedPage(const HttpRequest &request, bool trailer) const
{
    // The path starts with a slash, so section 0 is empty: in "/embed/movie/123" the id 123 is
    // section 3.
    const QString collapse = request.path.section(QLatin1Char('/'), 3, 3);
    const SampleFilm *f = m_catalogue.filmByCollapse(collapse);
    if (!f)
        return page(QStringLiteral("<!doctype html><meta charset=utf-8><title>Нет видео</title><p>Видео не найдено"), 404);
    // A trailer is no episode: its page must not report one as playing.
    const bool episodes = f->seasons > 0 && !trailer;
    // A missing or non-numeric value reads as 0 and becomes 1; season 9 of 3 becomes 3. For films
    // and trailers both numbers stay 0, which the code below takes as "none".
    const int season = episodes ? qBound(1, request.queryValue(QStringLiteral("season")).toInt(), f->seasons) : 0;
    const int episode = episodes ? qBound(1, request.queryValue(QStringLiteral("episode")).toInt(), f->episodes) : 0;
    const QString voice = request.queryValue(QStringLiteral("oneSound"));
    // Keeps the query string, because downloadHost() later reads season and episode out of this
    // address.
    const QString self = m_config.origin(m_config.playerPagesHost) + QString::fromUtf8(request.target);

    // Numbers go out as strings, and a film has an empty season and episode, not "0".
    nlohmann::json data{{"collapse_id", collapse.toStdString()},
                        {"id", QString::number(f->id).toStdString()},
                        {"title", f->title.toStdString()},
                        {"season", season > 0 ? QString::number(season).toStdString() : ""},
                        {"episode", episode > 0 ? QString::number(episode).toStdString() : ""},
                        {"voice", voice.toStdString()},
                        {"trailer", trailer}};
    // "</" must not end the inline script early.
    QString dataText = QString::fromStdString(data.dump());
    // JavaScript reads the escaped slash as a plain one, so the data itself does not change.
    dataText.replace(QStringLiteral("</"), QStringLiteral("<\\/"));

    QString heading = trailer ? f->title + QStringLiteral(" — трейлер") : f->title;
    QString nav;
    if (season > 0 && !trailer) {
        heading += QStringLiteral(" — сезон %1, серия %2").arg(season).arg(episode);
        // Builds a link to another episode and carries the chosen voice along, so that it survives
        // the change of page.
        auto link = [&](int s, int e, const QString &label) {
            QUrlQuery q;
            q.addQueryItem(QStringLiteral("season"), QString::number(s));
            q.addQueryItem(QStringLiteral("episode"), QString::number(e));
            if (!voice.isEmpty())
                q.addQueryItem(QStringLiteral("oneSound"), voice);
            // All values go into one arg() call, which replaces the markers in a single pass. With
            // chained calls, a percent escape such as %20 in the query could be taken for a
            // marker.
            return QStringLiteral("<a class=\"nav\" href=\"/embed/movie/%1?%2\">%3</a>")
                .arg(collapse, html(q.toString(QUrl::FullyEncoded)), label);
        };
        // For season 1 of 2 at episode 10 of 10 this gives a link back to episode 9 and one on to
        // season 2, episode 1. The last episode of the last season has no next link, and the first
        // of a season has no previous one.
        if (episode > 1)
            nav += link(season, episode - 1, QStringLiteral("← Пред. серия"));
        if (episode < f->episodes)
            nav += link(season, episode + 1, QStringLiteral("След. серия →"));
        else if (season < f->seasons)
            nav += link(season + 1, 1, QStringLiteral("След. сезон →"));
    }
    if (!voice.isEmpty())
        heading += QStringLiteral(" (") + voice + QLatin1Char(')');
    // Uses the second download host, or the first if there is just one. The page address is
    // percent-encoded whole, so that its own "?" and "&" remain part of the link parameter.
    const QString download = QStringLiteral("https://%1/video.download.php?link=%2")
                                 .arg(m_config.hostPort(m_config.downloadHosts.value(1, m_config.downloadHosts.value(0))),
                                      QString::fromLatin1(QUrl::toPercentEncoding(self)));
    // One arg() call again, since the inserted scripts and links contain percent signs. Data, nav
    // and both scripts go in unescaped because they are finished markup or script; plain text
    // passes through html(). %10 sits in the head to run before other scripts, and %11 follows the
    // video element because it looks that up by id. A trailer gets no long timeline and keeps the
    // sample's own length.
    return page(
        QStringLiteral(
            "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>%1</title>"
            "<style>html,body{margin:0;height:100%;background:#000;color:#fff;font:15px sans-serif;overflow:hidden}"
            "#player{display:block;width:100%;height:calc(100% - 44px);background:#000;object-fit:contain}"
            ".bar{height:44px;display:flex;gap:14px;align-items:center;padding:0 12px;background:#19222d}"
            "#vyx-remote{color:#9fb3c8}.bar a{color:#8fc7ff;text-decoration:none}.bar "
            ".title{flex:1;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
            "</style>"
            "<script>window.__vyxPlayerData=%2;</script>%10</head><body>"
            "<video id=\"player\" src=\"/media/sample.mp4\" controls autoplay playsinline preload=\"auto\""
            " data-collapse-id=\"%3\" data-season=\"%4\" data-episode=\"%5\"></video>"
            "%11<div class=\"bar\"><span class=\"title\">%6</span><span id=\"vyx-time\"></span><span id=\"vyx-remote\"></span>%7"
            "<a id=\"vyx-download\" href=\"%8\">Скачать</a></div>"
            "<script async src=\"https://%9/ads/banner.js\"></script>"
            "<img alt=\"\" width=\"1\" height=\"1\" src=\"https://%9/ads/pixel.png\" style=\"position:fixed;left:0;top:0\">"
            "<script async src=\"/ads/popunder.js\"></script>"
            "<script async src=\"/ads/preroll.js\"></script>"
            "<script async src=\"/ads/premium-banner.js\"></script>"
            "</body></html>")
            .arg(html(heading), dataText, html(collapse), season > 0 ? QString::number(season) : QString(),
                 episode > 0 ? QString::number(episode) : QString(), html(heading), nav, html(download),
                 m_config.hostPort(m_config.adverHost), commandRecorder(),
                 trailer ? QString() : longFilmScript(episodes ? kEpisodeSeconds : kFilmSeconds)));
}

// Serves both download hosts and tells them apart by path alone.
HttpResponse PlayerPages::downloadHost(const HttpRequest &request)
{
    // The second host turns a player address into a file address on the first.
    if (request.path == QLatin1String("/video.download.php")) {
        // The link is an embed address, so its id sits in the same path section as in embedPage().
        const QUrl link(request.queryValue(QStringLiteral("link")));
        const QString collapse = link.path().section(QLatin1Char('/'), 3, 3);
        const SampleFilm *f = m_catalogue.filmByCollapse(collapse);
        if (!f)
            return HttpResponse::text("unknown video\n", "text/plain", 404);
        const QUrlQuery q(link);
        const QString s = q.queryItemValue(QStringLiteral("season"));
        const QString e = q.queryItemValue(QStringLiteral("episode"));
        // Season 2, episode 5 gives "s2e5" and a redirect to /download/<id>/s2e5.mp4; a link
        // without a season gives "film".
        const QString name = s.isEmpty() ? QStringLiteral("film") : QStringLiteral("s%1e%2").arg(s, e);
        HttpResponse r = HttpResponse::text("", "text/plain", 302);
        r.addHeader("Location",
                    (m_config.origin(m_config.downloadHosts.value(0)) + QStringLiteral("/download/%1/%2.mp4").arg(collapse, name))
                        .toUtf8());
        return r;
    }
    // Accepts exactly the names built above. The id must be all digits, so a catalogue entry with
    // any other collapse id could not be downloaded.
    static const QRegularExpression re(QStringLiteral("^/download/(\\d+)/(film|s\\d+e\\d+)\\.mp4$"));
    const auto m = re.match(request.path);
    if (!m.hasMatch())
        return HttpResponse::text("not found\n", "text/plain", 404);
    const SampleFilm *f = m_catalogue.filmByCollapse(m.captured(1));
    if (!f)
        return HttpResponse::text("unknown video\n", "text/plain", 404);
    // A missing sample comes back as 503 and is passed on without the attachment header.
    HttpResponse r = film();
    if (r.status != 200)
        return r;
    // "s2e5" turns into " S2E5", so the saved file is called by its title, then S2E5.mp4.
    const QString part = m.captured(2) == QLatin1String("film") ? QString() : QLatin1Char(' ') + m.captured(2).toUpper();
    const QString fileName = f->title + part + QStringLiteral(".mp4");
    // Titles may hold non-ASCII letters, so the real name goes percent-encoded into filename*, and
    // clients that do not know that form fall back to video.mp4.
    r.addHeader("Content-Disposition",
                "attachment; filename=\"video.mp4\"; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName));
    return r;
}

// embedPage() loads the banner and the pixel from here; the banner's marker shows in the page when
// the request was let through.
HttpResponse PlayerPages::adverHost(const HttpRequest &request) const
{
    if (request.path == QLatin1String("/ads/banner.js"))
        return HttpResponse::text(adScript(QStringLiteral("Реклама с рекламного хоста")), "text/javascript");
    if (request.path == QLatin1String("/ads/pixel.png")) {
        // Static, so the image is decoded once and then shared by later requests.
        static const QByteArray pixel = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");
        return HttpResponse::text(pixel, "image/png");
    }
    // Every other path gets a normal page with status 200, so opening this host directly shows
    // that it was reached.
    return page(QStringLiteral("<!doctype html><meta charset=utf-8><title>Реклама</title><h1>Рекламная страница</h1>"));
}
