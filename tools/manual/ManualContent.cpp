// The manual's chapters, written for musicians playing Tessaro on Linux.
#include "ManualContent.h"

namespace {
using B = ManualBlock;
// Each of these six helpers wraps one string in a ManualBlock of a single kind through brace
// initialisation, as {kind, text}, so that the long list in manualBlocks reads as a plain run of
// headings and paragraphs.
ManualBlock chapter(const char* t) { return {B::Chapter, t}; }
// A section heading sits under the most recent chapter in the list order, because the vector keeps
// the blocks exactly in the order they are written.
ManualBlock section(const char* t) { return {B::Section, t}; }
// A paragraph is one block of running text; adjacent string literals in the calls below are joined
// by the compiler into a single string.
ManualBlock para(const char* t) { return {B::Paragraph, t}; }
// Bullets are separate blocks, one per item, following the paragraph they belong to in the list.
ManualBlock bullet(const char* t) { return {B::Bullet, t}; }
// Code blocks carry a line of command syntax as written, such as the headless script commands
// below.
ManualBlock code(const char* t) { return {B::Code, t}; }
// The picture blocks below pass a space-separated list of picture file names in one string, as in
// "UI_FingerPosition.png UI_PathPoint.png", so one block can name several pictures.
ManualBlock picture(const char* t) { return {B::Picture, t}; }
}  // namespace

// Builds the manual's content on the first call and returns the same vector on every later call.
// Callers get the blocks in reading order: a chapter, then its sections, paragraphs, bullets, code
// lines and pictures as written.
const std::vector<ManualBlock>& manualBlocks() {
  // A function-local static is initialised only once, even if several threads make the first call
  // together. It is const, so the list never changes after that first build.
  static const std::vector<ManualBlock> blocks = {
      chapter("Tessaro"),
      para("Tessaro is a four-voice polyphonic wavetable synthesizer. Each voice reads up to eight "
           "timbres (single-cycle wavetables) and blends between them as it moves across the XY "
           "pad. The voices pass a filter with drive, an amplifier with three envelopes, a crusher, "
           "a wave folder and a stereo delay. A phrase recorder loops what you play, and a "
           "four-track recorder arranges clips and mixes them down to a sound file."),
      para("The window holds one main page: the preset browser, tempo and name at the top, the "
           "wheels and the keyboard at the bottom, and a page bar that switches between six pages. "
           "Module panels sit in tab groups beside the pages. Touch, mouse and pen all act as "
           "fingers; up to seven touches are followed at once."),
      section("Controls"),
      para("Knobs turn with a vertical drag; a double tap returns a knob to its start value. "
           "Switches and toggles change on release. Soft dials show a ring of light for values "
           "that a modulation source moves."),
      picture("Dial_Dial0064.png SoftDial_SoftDial0032.png UI_HoldOn.png UI_ModUp.png UI_PitchUp.png"),

      chapter("The pages"),
      section("XY pad"),
      para("The XY pad places the voices over a field of timbres. Where a finger rests, the voice "
           "plays the mix of the timbres nearest to it. The dots show each voice's trail. ORBIT "
           "circles the voices around the point you hold; PATH moves them along a drawn path."),
      picture("UI_FingerPosition.png UI_PathPoint.png"),
      section("Timbres"),
      para("The timbre page lists the wavetable categories. Tap a category to fold it open, hold a "
           "row to preview its timbre, and tap a row to assign it to the slot chosen in the slot "
           "editor. Eight slots make up a patch's field of timbres."),
      section("Modulation"),
      para("The modulation page holds the three envelopes (amplifier, filter and modulation), the "
           "LFO and the mod matrix. Each of the four matrix rows routes a source (LFO, envelope, "
           "velocity, pressure, wheel, accelerometer) through a control to a destination."),
      picture("UI_ModMatrix_AMPENVDisplay.png UI_ModMatrix_MODENVDisplay.png UI_ModMatrix_MOD1.png UI_ModMatrix_SoftButtonOn.png"),
      section("Scale"),
      para("The scale page chooses which keys of the keyboard play: a root and a scale, edited "
           "note by note in the scale editor. KB Scale Lock keeps the keyboard to the scale; Mono "
           "and Legato play one voice; the key-range slider sets which octaves the keyboard shows."),
      picture("UI_ScalePage_ScaleLockOn.png UI_ScalePage_MonoOn.png UI_ScalePage_LegatoOn.png UI_BlackKey.png"),
      section("Four-track"),
      para("The four-track page arranges clips on four tracks against a timeline counted in bars. "
           "Record arms a track, M mutes and S solos it, Loop repeats the marked range and Snap "
           "keeps edits on the beat. A track's menu loads a clip from a song file (Load Clip), "
           "pastes audio, and edits or undoes; a clip's menu copies and shares it. Mix-down "
           "renders the song to one stereo file."),
      picture("UI_4Track_FloatingWindows_ROn.png UI_4Track_FloatingWindows_MOn.png UI_4Track_FloatingWindows_SOn.png UI_4Track_FloatingWindows_LoopOn.png UI_4Track_SnapOn.png"),
      section("Setup"),
      para("The setup page has four parts. MIDI: the input and output ports, channels, what is "
           "sent (velocity, poly and channel pressure), CC mapping and panic. Presets: new, delete, "
           "random, and the categories the randomiser may change. Configuration: background audio, "
           "the recorder's count-in beep, sample rate, buffer size, the wheel strips and the scope. "
           "Manual: opens this document."),
      picture("UI_SetupPage_MIDI_MapCCsOn.png UI_SetupPage_MIDI_PanicButtonOff.png UI_SetupPage_MIDI_BluetoothButtonOff.png UI_SetupPage_Preset_RandomPresetOn.png UI_SetupPage_Configuration_BackgroundAudioOn.png"),

      chapter("The modules"),
      section("FILTER"),
      para("A resonant filter with cutoff, resonance, envelope amount and drive. The drive stage "
           "saturates before the filter; the switch chooses the filter's mode."),
      picture("UI_Modules_Filter_FilterGroup.png"),
      section("DELAY"),
      para("A stereo delay with time, feedback and mix. Tempo sync sets the time in note lengths "
           "from 1/64 to 8 bars, following the tempo."),
      picture("UI_Modules_Delay_DelayGroup.png"),
      section("AMP"),
      para("Volume, unison thickness, crusher and wave folder: the last stages before the output."),
      picture("UI_Modules_Thick_ThickGroup.png"),
      section("RECORD"),
      para("The phrase recorder: record after a count-in, play, overdub and clear. Export hands the "
           "phrase to the audio clipboard; paste loads a sound into the recorder."),
      picture("UI_Modules_Record_RecordGroup.png UI_Modules_Record_GreenInOn.png UI_Modules_Buttons_RedInOn.png"),
      section("ORBIT"),
      para("Circles the voices around the held point: rate (free or synced), radius and shape. "
           "Orbit Slower and Orbit Faster step the rate by a tenth."),
      picture("UI_Modules_Orbit_OrbitGroup.png"),
      section("PATH"),
      para("Moves the voices along a path drawn on the XY pad, at a set speed, once or looping."),
      picture("UI_Modules_Path_PathGroup.png"),

      chapter("MIDI and CC learn"),
      para("Tessaro opens one MIDI input and one MIDI output port, chosen by name on the setup page, "
           "and offers a virtual port named \"Tessaro [virtual]\" that other programs connect to. "
           "Notes, pitch bend, modulation wheel, pressure, program change, MIDI clock and start "
           "are received; the keyboard's notes and pressure can be sent."),
      section("CC learn"),
      para("Press Map CCs, touch a control, then move a knob or slider on your controller: the "
           "control follows that controller from then on. Mappings can be saved to and loaded "
           "from mapping files, or taken from each preset. A long press on a control asks for a "
           "CC number directly."),
      section("Bluetooth MIDI"),
      para("Bluetooth MIDI devices are paired in the system's Bluetooth settings. Once paired they "
           "appear in the port lists like any other port; the Bluetooth button says so and then "
           "reads the port lists again."),

      chapter("Files and folders on Linux"),
      para("Tessaro keeps your files in its own documents folder, $XDG_DATA_HOME/tessaro "
           "(usually ~/.local/share/tessaro), and temporary files in $XDG_CACHE_HOME/tessaro. "
           "The option --documents DIR chooses another documents folder."),
      bullet("presets: one folder per category, one \".preset\" file per preset (Lua text)."),
      bullet("projects: one folder per four-track project with \"project.config\" and its clips."),
      bullet("global.config: every setting of the setup page."),
      bullet("clipboard: audio copies, named \"copy-\" with the date and time; the newest 20 are "
             "kept. Copy also puts the file's file:// address on the desktop clipboard."),
      bullet("export: sounds handed to sharing and mix-downs, under their name plus \".wav\", with "
             "\" (2)\" and so on when a name is taken; nothing is ever overwritten."),
      bullet("host-state.preset: the saved state kept for a host."),
      section("Importing songs"),
      para("Load Clip imports a song file of any common format (WAV, AIFF, FLAC, Ogg, MP3), rate "
           "and channel count. It is converted to 16-bit stereo at the engine's sample rate; mono "
           "is copied to both channels and of more channels the first two are kept. The four-track "
           "shows the progress. The file you chose is only read, never changed or moved."),
      section("Paste"),
      para("Paste takes the sound file named on the desktop clipboard (a file:// address or an "
           "absolute path), else the newest copy in the clipboard folder. It goes to the track "
           "or to the phrase recorder, wherever the paste was asked for."),

      chapter("The headless mode"),
      para("tessaro --headless runs the whole app without a window or sound card: the interface "
           "draws into an off-screen surface and the audio is rendered frame by frame, so every "
           "run gives the same result. A script drives it, one command per line:"),
      code("frames N    touch begin|move|end SLOT X Y    text STRING    midi HEX..."),
      code("screenshot FILE    pick FILE | pick cancel    trigger NAME    quit"),
      para("pick answers the song picker of Load Clip; trigger presses one of the host triggers "
           "(play, record, overdub, record-clear, scale-lock, previous-preset, next-preset, hold, "
           "orbit-slower, orbit-faster). --wav FILE writes the audio, --screenshot FILE the last "
           "frame."),

      chapter("What is not built"),
      para("Some services of the tablet edition have no counterpart on Linux and are not part of "
           "this program. Nothing leaves your machine."),
      bullet("Upload: Share keeps the sound in the export folder and says that upload is not "
             "available."),
      bullet("Inter-app audio and inter-app routing hosts; the host triggers exist but nothing "
             "outside the program presses them."),
      bullet("Network MIDI, crash reporting and usage analytics."),
  };
  // Returns a reference, not a copy. The referenced vector lives until the program exits, so
  // callers may hold the reference as long as they need it.
  return blocks;
}
