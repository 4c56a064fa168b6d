/*
 * Wraps one libvlc instance and one media player, reaching both through the function pointers of
 * the loaded library. The picture goes either into an X11 window or through the callbacks below,
 * which get a raw pointer to the frames object that setFrames() keeps alive. Create() comes first,
 * then the choice of output, then play(); how a start turned out is read afterwards through
 * state(). The remaining methods translate between libvlc's values and the program's.
 */
#include "VlcPlayer.h"

#include <algorithm>
#include <cstring>

#include "Numbers.h"

namespace kestrova {

namespace {

// libvlc's messages can carry the stream address with its login: none leaves the player.
void DropLog(void*, int, const vlc::LogContext*, const char*, va_list) {}

// libvlc offers the source's size here and takes back the size and layout it has to deliver. A
// pixel takes four bytes: a picture that stays 1280 x 720 gets a pitch of 5120 and 720 lines.
// Returning 0 refuses the video.
unsigned FramesFormat(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                      unsigned* lines) {
    auto* frames = static_cast<VideoFrames*>(*opaque);
    *width = std::min(*width, VideoFrames::kMaxSide);
    *height = std::min(*height, VideoFrames::kMaxSide);
    if (*width == 0 || *height == 0) return 0;
    // The chroma is a bare four-byte code without a terminator, so a string copy would write one
    // byte too many.
    std::memcpy(chroma, "RV32", 4);
    pitches[0] = *width * 4;
    lines[0] = *height;
    frames->configure(*width, *height);
    return 1;
}

void FramesCleanup(void* opaque) {
    static_cast<VideoFrames*>(opaque)->clear();
}

// Null will do as the picture's id: unlock and display ignore it, since the frames object itself
// knows which buffer is being filled.
void* FramesLock(void* opaque, void** planes) {
    planes[0] = static_cast<VideoFrames*>(opaque)->backBuffer();
    return nullptr;
}

void FramesUnlock(void*, void*, void* const*) {}

void FramesDisplay(void* opaque, void*) {
    static_cast<VideoFrames*>(opaque)->finishPicture();
}

}  // namespace

std::vector<std::string> StreamStartOptions(std::string_view version) {
    std::vector<std::string> options{"--network-caching=5000", "--http-reconnect", "--no-video-title-show",
                                     // Software X11 outputs only: the OpenGL ones need Xlib threading
                                     // set up by the program.
                                     "--vout=xcb_xv,xcb_x11"};
    // "3.0.21 Vetinari" gives "3" and adds the keystore option, "2.2.8" does not. Without a dot
    // the whole text is tried, and a text that is no number leaves the option out.
    const size_t dot = version.find('.');
    const std::optional<int32_t> major = ParseDec(version.substr(0, dot));
    if (major && *major >= 3) options.push_back("--keystore=memory");
    return options;
}

std::unique_ptr<VlcPlayer> VlcPlayer::Create(std::shared_ptr<VlcLibrary> lib,
                                             const std::vector<std::string>& extraOptions) {
    if (!lib) return nullptr;
    std::vector<std::string> options = StreamStartOptions(lib->version());
    options.insert(options.end(), extraOptions.begin(), extraOptions.end());
    // These pointers lead into the strings of options, which must stay unchanged until
    // libvlc_new() has returned.
    std::vector<const char*> argv;
    for (const std::string& o : options)
        argv.push_back(o.c_str());
    vlc::Instance* instance = lib->libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (!instance) return nullptr;
    lib->libvlc_log_set(instance, &DropLog, nullptr);
    vlc::MediaPlayer* mp = lib->libvlc_media_player_new(instance);
    if (!mp) {
        // No VlcPlayer owns the instance yet, so it has to be released by hand.
        lib->libvlc_release(instance);
        return nullptr;
    }
    // The program handles the mouse and the keys over the video itself.
    lib->libvlc_video_set_key_input(mp, 0);
    lib->libvlc_video_set_mouse_input(mp, 0);
    // The constructor is private, out of reach for std::make_unique.
    return std::unique_ptr<VlcPlayer>(new VlcPlayer(std::move(lib), instance, mp));
}

VlcPlayer::VlcPlayer(std::shared_ptr<VlcLibrary> lib, vlc::Instance* instance, vlc::MediaPlayer* player)
    : lib_(std::move(lib)), instance_(instance), mp_(player) {}

VlcPlayer::~VlcPlayer() {
    // After the stop no callback runs any more, so the frames may go after the player.
    lib_->libvlc_media_player_stop(mp_);
    // The player goes before the instance it was made from. lib_ is destroyed only after this
    // body, so the function pointers still hold.
    lib_->libvlc_media_player_release(mp_);
    lib_->libvlc_release(instance_);
}

void VlcPlayer::setXWindow(uint32_t window) {
    lib_->libvlc_media_player_set_xwindow(mp_, window);
}

void VlcPlayer::setFrames(std::shared_ptr<VideoFrames> frames) {
    frames_ = std::move(frames);
    lib_->libvlc_video_set_format_callbacks(mp_, &FramesFormat, &FramesCleanup);
    lib_->libvlc_video_set_callbacks(mp_, &FramesLock, &FramesUnlock, &FramesDisplay, frames_.get());
}

void VlcPlayer::stop() {
    lib_->libvlc_media_player_stop(mp_);
}

bool VlcPlayer::play(const std::string& address) {
    vlc::Media* media = lib_->libvlc_media_new_location(instance_, address.c_str());
    if (!media) return false;
    lib_->libvlc_media_player_set_media(mp_, media);
    // The media player keeps a reference of its own, so ours can go at once.
    lib_->libvlc_media_release(media);
    // Zero means only that the start was accepted; an address that does not answer shows later in
    // state().
    return lib_->libvlc_media_player_play(mp_) == 0;
}

PlayerState VlcPlayer::state() {
    switch (lib_->libvlc_media_player_get_state(mp_)) {
        case 1:
            return PlayerState::Opening;
        case 2:
            return PlayerState::Buffering;
        case 3:
            return PlayerState::Playing;
        case 4:
            return PlayerState::Paused;
        case 5:
            return PlayerState::Stopped;
        case 6:
            return PlayerState::Ended;
        case 7:
            return PlayerState::Error;
        // Takes in 0, libvlc's state for a player that has nothing to do yet.
        default:
            return PlayerState::Idle;
    }
}

bool VlcPlayer::isPlaying() {
    return lib_->libvlc_media_player_is_playing(mp_) != 0;
}

long long VlcPlayer::timeMs() {
    const long long t = lib_->libvlc_media_player_get_time(mp_);
    // libvlc answers -1 when there is no media, which counts as the beginning here.
    return t > 0 ? t : 0;
}

void VlcPlayer::setDeinterlace(const std::string& mode) {
    // A null mode switches deinterlacing off.
    lib_->libvlc_video_set_deinterlace(mp_, mode.empty() ? nullptr : mode.c_str());
}

int VlcPlayer::volume() {
    return lib_->libvlc_audio_get_volume(mp_);
}

void VlcPlayer::setVolume(int volume) {
    // libvlc would amplify the sound above 100, so 120 becomes 100.
    lib_->libvlc_audio_set_volume(mp_, std::clamp(volume, 0, 100));
}

void VlcPlayer::setMute(bool on) {
    lib_->libvlc_audio_set_mute(mp_, on ? 1 : 0);
}

int VlcPlayer::audioTrackCount() {
    return lib_->libvlc_audio_get_track_count(mp_);
}

std::vector<AudioTrack> VlcPlayer::audioTracks() {
    std::vector<AudioTrack> tracks;
    vlc::TrackDescription* list = lib_->libvlc_audio_get_track_description(mp_);
    // The names belong to the list, so they are copied before it is released.
    for (vlc::TrackDescription* t = list; t; t = t->next)
        tracks.push_back({t->id, t->name ? t->name : ""});
    if (list) lib_->libvlc_track_description_list_release(list);
    return tracks;
}

int VlcPlayer::audioTrack() {
    return lib_->libvlc_audio_get_track(mp_);
}

void VlcPlayer::setAudioTrack(int id) {
    lib_->libvlc_audio_set_track(mp_, id);
}

bool VlcPlayer::takeSnapshot(const std::string& path) {
    // Width and height 0 keep the video's own size.
    return lib_->libvlc_video_take_snapshot(mp_, 0, path.c_str(), 0, 0) == 0;
}

int VlcPlayer::videoHeight() {
    unsigned w = 0, h = 0;
    if (lib_->libvlc_video_get_size(mp_, 0, &w, &h) != 0) return 0;
    // The cap of 1048576 keeps the cast to int in range; 0 stands for an unknown height.
    return static_cast<int>(std::min<unsigned>(h, 1u << 20));
}

void VlcPlayer::showMarquee(const Marquee& m) {
    lib_->libvlc_video_set_marquee_string(mp_, vlc::Text, m.text.c_str());
    lib_->libvlc_video_set_marquee_int(mp_, vlc::Opacity, m.opacity);
    lib_->libvlc_video_set_marquee_int(mp_, vlc::X, m.x);
    lib_->libvlc_video_set_marquee_int(mp_, vlc::Y, m.y);
    lib_->libvlc_video_set_marquee_int(mp_, vlc::Refresh, m.refresh);
    lib_->libvlc_video_set_marquee_int(mp_, vlc::Size, m.size);
    lib_->libvlc_video_set_marquee_int(mp_, vlc::Timeout, m.timeoutMs);
    // Enabled last, so the text appears with its place and look already set.
    lib_->libvlc_video_set_marquee_int(mp_, vlc::Enable, 1);
}

}  // namespace kestrova
