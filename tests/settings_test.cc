/*
 * Checks start-up settings from the bottom up: first single hosts, then the command line and the
 * settings file alone, then the whole decision that plan_start makes from arguments, file and
 * built-in hosts. The Start tests feed plan_start through a FakeSession, which supplies the file's
 * text, read errors, locale names and autostart failures and records calls. The result either has
 * run set and the pages filled in, or carries a status with text for stdout and stderr. Status 2
 * goes with bad input, 1 with an autostart change that failed and 0 with a command that ended
 * well. Many messages are compared word for word, so rewording one means changing its rows here.
 */
#include "settings/address_check.h"
#include "settings/command_line.h"
#include "settings/help_text.h"
#include "settings/options.h"
#include "settings/precedence.h"
#include "settings/settings_file.h"
#include "settings/start_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "platform/rules/translate.h"
#include "tests/fakes/fake_session.h"

namespace velumo {
namespace {

using ::testing::ElementsAre;
using testing::FakeSession;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Names a host for both pages and no station, so a row that leaves a page unnamed expects port
// 8631 for the weather or 8632 for the radio. Tests that need an empty host or a built-in station
// pass their own Hosts to plan_start.
const Hosts kBuiltIn{"127.0.0.1:8631", "127.0.0.1:8632"};

// Runs start-up on `arguments` against `session`.
Start plan(std::vector<TextView> arguments, FakeSession& session) {
  // The arguments begin with the first option, without the program's name. The last argument is
  // the version text that --version prints.
  return plan_start(arguments, session, kBuiltIn, "1.00");
}

struct HostCase {
  const char* host;
  const char* problem;  // "" when the host is good
};

TEST(HostProblem, AcceptsNamesAddressesAndPortsAndSaysWhatIsWrongWithTheRest) {
  const HostCase cases[] = {
      {"weather.example.com", ""},
      {"radio.example.com:8000", ""},
      {"localhost", ""},
      {"127.0.0.1:8631", ""},
      {"a-b.c1", ""},
      {"[::1]", ""},
      {"[2001:db8::7]:65535", ""},
      {"h:1", ""},
      {"", "is empty"},
      {"weather example.com", "has spaces"},
      {" weather.example.com", "has spaces"},
      {"weather.example.com\t", "has spaces"},
      {"http://weather.example.com", "has a scheme"},
      {"https://x", "has a scheme"},
      {"weather.example.com/index.php", "has a path"},
      {"x/", "has a path"},
      {"x:0", "outside 1-65535"},
      {"x:65536", "outside 1-65535"},
      {"x:123456", "outside 1-65535"},
      {"x:", "outside 1-65535"},
      {"x:8o", "outside 1-65535"},
      {"x:-1", "outside 1-65535"},
      {"[::1]:0", "outside 1-65535"},
      {"::1", "without brackets"},
      {"[::1", "not a host name"},
      {"[::1]8000", "not a host name"},
      {"[]", "not a host name"},
      {"[x:y]", "not a host name"},
      {"-x.com", "not a host name"},
      {"x-.com", "not a host name"},
      {"a..b", "not a host name"},
      {".a", "not a host name"},
      {"a_b", "not a host name"},
      {"user@host", "not a host name"},
      {"host?x=1", "not a host name"},
      {":8000", "not a host name"},
      {"\xe5\xa4\xa9\xe6\xb0\x94.cn", "not a host name"},
  };
  for (const HostCase& c : cases) {
    const TextView problem = host_problem(c.host);
    // A good host needs the exact comparison with "", because HasSubstr("") matches any text and
    // would let a wrongly refused host pass.
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << '"' << c.host << '"';
    } else {
      EXPECT_THAT(Text(problem), HasSubstr(c.problem)) << '"' << c.host << '"';
    }
  }
  // If host_problem stopped being constexpr, or began to refuse this host, the file would no
  // longer compile.
  static_assert(host_problem("127.0.0.1:8631").empty(), "the check runs while building");
}

struct CommandLineCase {
  std::vector<TextView> arguments;
  Command command;
  // An empty optional means that the line did not name this host, which leaves the choice to the
  // file or the built-in host.
  std::optional<Text> weather, radio;
};

TEST(CommandLine, OptionsInEitherSpellingAndTheLastOfARepeatedOne) {
  // A value may be the next argument or follow "=", and the last of a repeated host wins: "a" and
  // then "b" gives "b". Repeating --version is accepted because both ask for the same command. The
  // rows with --weather-page and --radio make sure that these options do not set a host.
  const CommandLineCase cases[] = {
      {{}, Command::run, {}, {}},
      {{"--weather-host", "w.example"}, Command::run, "w.example", {}},
      {{"--radio-host=r.example:8000"}, Command::run, {}, "r.example:8000"},
      {{"--radio-host", "r", "--weather-host=w"}, Command::run, "w", "r"},
      {{"--weather-host", "a", "--weather-host", "b"}, Command::run, "b", {}},
      {{"--help"}, Command::help, {}, {}},
      {{"--version"}, Command::version, {}, {}},
      {{"--version", "--version"}, Command::version, {}, {}},
      {{"--autostart", "on"}, Command::autostart, {}, {}},
      {{"--autostart=off"}, Command::autostart, {}, {}},
      {{"--weather-page", "https://w.example/widget"}, Command::run, {}, {}},
      {{"--radio", "off"}, Command::run, {}, {}},
  };
  for (const CommandLineCase& c : cases) {
    const auto parsed = parse_command_line(c.arguments);
    // Stops the test before std::get<CommandLine> below, which would throw if the line had been
    // refused. The reason is fetched only on failure, when the Problem is there to be read.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<Problem>(parsed).reason;
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.choice.weather_host, c.weather);
    EXPECT_EQ(line.choice.radio_host, c.radio);
  }
  // Command::autostart is the same for both directions, so the table cannot tell them apart. The
  // flag that does is checked here for each value.
  EXPECT_TRUE(std::get<CommandLine>(parse_command_line(std::vector<TextView>{"--autostart", "on"}))
                  .autostart_on);
  EXPECT_FALSE(
      std::get<CommandLine>(parse_command_line(std::vector<TextView>{"--autostart", "off"}))
          .autostart_on);
}

// The expected line is what follows from the arguments alone; the usage text that comes after it
// is the same for each row and is added in the loop.
struct RefusedCase {
  std::vector<TextView> arguments;
  const char* line;  // the first line on stderr
};

TEST(CommandLine, BadInputGivesOneLineNamingTheOptionTheUsageAndStatusTwoAndDoesNothing) {
  // An argument that is itself an option is not taken as a value, so "--weather-host --radio-host
  // r" lacks a value. Options must be written in full: "--weather" is unknown and not short for
  // "--weather-host". When a command meets options of a run, the command is named wherever it
  // stands: --autostart first and --help last are both blamed. Between a host and a page address
  // the page option is named, again in either order.
  const RefusedCase cases[] = {
      {{"--weather-host", "http://w.example"},
       "velumo: --weather-host: \"http://w.example\" has a scheme; give only host[:port]"},
      {{"--radio-host=r.example/live"},
       "velumo: --radio-host: \"r.example/live\" has a path; give only host[:port]"},
      {{"--radio-host", "r:70000"}, "velumo: --radio-host: \"r:70000\" has a port outside 1-65535"},
      {{"--weather-host", "a b"}, "velumo: --weather-host: \"a b\" has spaces"},
      {{"--weather-host="}, "velumo: --weather-host: no host given"},
      {{"--weather-host"}, "velumo: --weather-host: needs a value, HOST[:PORT]"},
      {{"--weather-host", "--radio-host", "r"},
       "velumo: --weather-host: needs a value, HOST[:PORT]"},
      {{"--autostart"}, "velumo: --autostart: needs a value, on|off"},
      {{"--autostart", "yes"}, "velumo: --autostart: \"yes\" is neither on nor off"},
      {{"--colour", "red"}, "velumo: --colour: unknown option"},
      {{"--weather"}, "velumo: --weather: unknown option"},
      {{"-h"}, "velumo: -h: not an option"},
      {{"w.example"}, "velumo: w.example: not an option"},
      {{"--help=me"}, "velumo: --help: takes no value"},
      {{"--help", "--version"}, "velumo: --version: cannot go with --help"},
      {{"--autostart", "on", "--weather-host", "w"},
       "velumo: --autostart: goes alone, without the options of a run"},
      {{"--radio", "off", "--help"}, "velumo: --help: goes alone, without the options of a run"},
      {{"--radio", "maybe"}, "velumo: --radio: \"maybe\" is neither on nor off"},
      {{"--radio"}, "velumo: --radio: needs a value, on|off"},
      {{"--radio-page", "ftp://r.example/"},
       "velumo: --radio-page: \"ftp://r.example/\" is not an http: or https: address"},
      {{"--weather-page="}, "velumo: --weather-page: no address given"},
      {{"--weather-page", "http://w.example", "--weather-host", "w"},
       "velumo: --weather-page: cannot go with --weather-host; give the page's host or its "
       "address, not both"},
      {{"--radio-host", "r", "--radio-page=https://r.example/live"},
       "velumo: --radio-page: cannot go with --radio-host; give the page's host or its address, "
       "not both"},
      // A station is the radio's third way: any two of them at one level are refused.
      {{"--station", "Groove Salad", "--radio-host", "r"},
       "velumo: --station: cannot go with --radio-host; name the radio by its host, its page's "
       "address or a station, one of them"},
      {{"--radio-page=https://r.example/", "--station=https://s.example/live.pls"},
       "velumo: --station: cannot go with --radio-page; name the radio by its host, its page's "
       "address or a station, one of them"},
      {{"--station", "ftp://s.example/live.pls"},
       "velumo: --station: \"ftp://s.example/live.pls\": ftp: is not an http: or https: "
       "address"},
      {{"--station", "http://s.example/my live.pls"},
       "velumo: --station: \"http://s.example/my live.pls\": the address has spaces or control "
       "characters"},
      {{"--station=Groove\tSalad"}, "velumo: --station: \"Groove\tSalad\" has control characters"},
      {{"--station= "}, "velumo: --station: no station given"},
      {{"--station"}, "velumo: --station: needs a value, URL|NAME"},
      {{"--station-directory", "api.example"},
       "velumo: --station-directory: \"api.example\" is not an http: or https: address"},
      {{"--place", "91,13.4"}, "velumo: --place: \"91,13.4\": latitude 91 is outside -90 to 90"},
      {{"--units", "kelvin"}, "velumo: --units: \"kelvin\" is neither metric nor imperial"},
      {{"--forecast-service", "ftp://f.example"},
       "velumo: --forecast-service: \"ftp://f.example\" is not an http: or https: address"},
      {{"--geocoding-service="}, "velumo: --geocoding-service: no address given"},
  };
  for (const RefusedCase& c : cases) {
    FakeSession session;
    // The file is good, so the refusal can come only from the arguments.
    session.file = "[Velumo]\nweather-host=file.example\n";
    const Start start = plan(c.arguments, session);
    EXPECT_FALSE(start.run) << c.line;
    EXPECT_EQ(start.status, 2) << c.line;
    // The whole of stderr is compared, which rules out a second complaint between the refusal and
    // the usage line.
    EXPECT_EQ(start.err, Text(c.line) + "\n" + usage_line());
    EXPECT_EQ(start.out, "") << c.line;
    // An entry here would mean that the session had been told to change something in spite of the
    // refusal, for example after "--autostart yes".
    EXPECT_THAT(session.calls, IsEmpty()) << c.line;
  }
}

TEST(CommandLine, UsageLineNamesEveryOption) {
  // The order and the value names are fixed along with the options, so a new option has to be
  // added here as well. The newline at the end belongs to usage_line(), and tests that append it
  // to an error line rely on that.
  EXPECT_EQ(usage_line(),
            "usage: velumo [--weather-host HOST[:PORT]] [--radio-host HOST[:PORT]] "
            "[--weather-page URL] [--radio-page URL] [--station URL|NAME] "
            "[--station-directory URL] [--radio on|off] "
            "[--place NAME|LAT,LON] [--units metric|imperial] [--forecast-service URL] "
            "[--geocoding-service URL] [--autostart on|off] [--help] [--version]\n");
}

struct FileCase {
  const char* name;
  const char* text;
  std::optional<Text> weather, radio;
  // Warnings go along with a file that was still accepted; a file that cannot be used gives a
  // Problem instead and has its own table.
  std::vector<Text> warnings;
};

TEST(SettingsFile, ReadsTheKeyFileWithCommentsLineEndsAndUnknownKeys) {
  // No file needs to exist here: the text is passed in beside the path, which shows up in the
  // warnings.
  const std::string path = "/c/velumo.conf";
  const FileCase cases[] = {
      {"empty", "", {}, {}, {}},
      {"both",
       "[Velumo]\nweather-host=weather.example.com\nradio-host=radio.example.com:8000\n",
       "weather.example.com",
       "radio.example.com:8000",
       {}},
      {"comments, blanks, spaces around =",
       "# mine\n\n; too\n[Velumo]\n  weather-host = w.example  \n",
       "w.example",
       {},
       {}},
      {"Windows line ends and a byte-order mark",
       "\xEF\xBB\xBF[Velumo]\r\nradio-host=r:1\r\n",
       {},
       "r:1",
       {}},
      {"no newline at the end", "[Velumo]\nradio-host=r", {}, "r", {}},
      {"the last of a repeated key", "[Velumo]\nradio-host=a\nradio-host=b\n", {}, "b", {}},
      {"an unknown key is ignored with a line",
       "[Velumo]\ncolour=blue\nweather-host=w\n",
       "w",
       {},
       {"velumo: /c/velumo.conf:2: unknown key \"colour\", ignored"}},
      {"another group is ignored with a line, keys and all",
       "[Other]\nweather-host=elsewhere\n[Velumo]\nradio-host=r\n",
       {},
       "r",
       {"velumo: /c/velumo.conf:1: unknown group [Other], ignored"}},
  };
  for (const FileCase& c : cases) {
    const auto parsed = parse_settings(path, c.text);
    ASSERT_TRUE(std::holds_alternative<SettingsFile>(parsed))
        << c.name << ": " << std::get<Problem>(parsed).reason;
    const SettingsFile& file = std::get<SettingsFile>(parsed);
    EXPECT_EQ(file.choice.weather_host, c.weather) << c.name;
    EXPECT_EQ(file.choice.radio_host, c.radio) << c.name;
    EXPECT_EQ(file.warnings, c.warnings) << c.name;
  }
}

// A Problem keeps the place and the reason apart: what is the path with its line, reason the rest
// of the message. plan_start joins them as "velumo: what: reason".
struct BadFileCase {
  const char* text;
  const char* what;
  const char* reason;
};

TEST(SettingsFile, NamesTheLineThatCannotBeParsed) {
  const BadFileCase cases[] = {
      {"[Velumo]\nweather-host=http://w\n", "/c/v.conf:2",
       "weather-host: \"http://w\" has a scheme; give only host[:port]"},
      {"[Velumo]\n\nradio-host=\n", "/c/v.conf:3", "radio-host: no host given"},
      {"[Velumo]\nradio-host=r:0\n", "/c/v.conf:2",
       "radio-host: \"r:0\" has a port outside 1-65535"},
      {"weather-host=w\n", "/c/v.conf:1", "a key before the first group; begin with [Velumo]"},
      {"[Velumo\n", "/c/v.conf:1", "a group is [Name]"},
      {"[]\n", "/c/v.conf:1", "a group is [Name]"},
      {"[Velumo]\nweather-host w\n", "/c/v.conf:2", "not a [group], a key=value or a # comment"},
      {"[Velumo]\n=w\n", "/c/v.conf:2", "no key before ="},
      {"\xFF\xFE[\0V\0", "/c/v.conf", "UTF-16 text; save it as UTF-8"},
      {"[Velumo]\nradio=loud\n", "/c/v.conf:2", "radio: \"loud\" is neither on nor off"},
      {"[Velumo]\nweather-page=w.example/x\n", "/c/v.conf:2",
       "weather-page: \"w.example/x\" is not an http: or https: address"},
      // Both ways for one page in the file: the second line is named.
      {"[Velumo]\nradio-page=http://r/\nradio-host=r\n", "/c/v.conf:3",
       "radio-page: cannot go with radio-host; give the page's host or its address, not both"},
      {"[Velumo]\nstation=Groove Salad\nradio-host=r\n", "/c/v.conf:3",
       "station: cannot go with radio-host; name the radio by its host, its page's address or a "
       "station, one of them"},
      {"[Velumo]\nstation=gopher://s.example/\n", "/c/v.conf:2",
       "station: \"gopher://s.example/\": gopher: is not an http: or https: address"},
  };
  for (const BadFileCase& c : cases) {
    const auto parsed = parse_settings("/c/v.conf", c.text);
    // Streams the text and not a reason, because a file that was wrongly accepted has no Problem
    // to read from.
    ASSERT_TRUE(std::holds_alternative<Problem>(parsed)) << c.text;
    EXPECT_EQ(std::get<Problem>(parsed).what, c.what) << c.text;
    EXPECT_EQ(std::get<Problem>(parsed).reason, c.reason) << c.text;
  }
}

struct PrecedenceCase {
  const char* name;
  std::vector<TextView> arguments;
  // nullopt means that there is no settings file, "" that there is one with nothing in it. Both
  // have to fall through to the built-in hosts without a message.
  std::optional<Text> file;
  PageAddresses expected;
};

const Text kW = "/index.php?c=code&id=31&icon=1&num=3";

TEST(Start, ForEachPageTheFirstSourceThatNamesItDecides) {
  // The command line comes before the file and the file before the built-in hosts, for each page
  // on its own: with "cw" on the command line and "fw" and "fr" in the file, the weather comes
  // from "cw" and the radio still from "fr". A host and a page address clash only within one
  // source; across sources the stronger one simply wins. Switching the radio off gives an empty
  // address even where a radio host is named.
  const PrecedenceCase cases[] = {
      {"built in", {}, std::nullopt, {"http://127.0.0.1:8631" + kW, "http://127.0.0.1:8632/"}},
      {"empty file", {}, "", {"http://127.0.0.1:8631" + kW, "http://127.0.0.1:8632/"}},
      {"file host", {}, "[Velumo]\nweather-host=fw\n", {"http://fw" + kW, "http://127.0.0.1:8632/"}},
      {"file hosts", {}, "[Velumo]\nweather-host=fw\nradio-host=fr\n", {"http://fw" + kW, "http://fr/"}},
      {"command line host over file host",
       {"--weather-host", "cw"},
       "[Velumo]\nweather-host=fw\nradio-host=fr\n",
       {"http://cw" + kW, "http://fr/"}},
      {"both hosts on the command line",
       {"--radio-host", "cr", "--weather-host", "cw"},
       "[Velumo]\nweather-host=fw\n",
       {"http://cw" + kW, "http://cr/"}},
      {"command line page", {"--radio-page", "https://r.example/live/"}, std::nullopt,
       {"http://127.0.0.1:8631" + kW, "https://r.example/live/"}},
      {"file page", {}, "[Velumo]\nweather-page=https://w.example/w?x=1#top\n",
       {"https://w.example/w?x=1#top", "http://127.0.0.1:8632/"}},
      // The command line names the page by its host: the file's address gives way.
      {"command line host over file page",
       {"--radio-host", "cr"},
       "[Velumo]\nradio-page=https://r.example/live\n",
       {"http://127.0.0.1:8631" + kW, "http://cr/"}},
      {"command line page over file host",
       {"--weather-page", "HTTPS://W.example:8443/x"},
       "[Velumo]\nweather-host=fw\n",
       {"HTTPS://W.example:8443/x", "http://127.0.0.1:8632/"}},
      {"radio off on the command line", {"--radio", "off"}, "[Velumo]\nradio-host=fr\n",
       {"http://127.0.0.1:8631" + kW, ""}},
      {"radio off in the file", {}, "[Velumo]\nradio=off\n", {"http://127.0.0.1:8631" + kW, ""}},
      {"radio on on the command line over off in the file", {"--radio=on"}, "[Velumo]\nradio=off\n",
       {"http://127.0.0.1:8631" + kW, "http://127.0.0.1:8632/"}},
  };
  for (const PrecedenceCase& c : cases) {
    FakeSession session;
    session.file = c.file;
    const Start start = plan(c.arguments, session);
    // A refused start has no pages worth comparing, so the row ends here and shows what plan_start
    // put on stderr.
    ASSERT_TRUE(start.run) << c.name << ": " << start.err;
    EXPECT_EQ(start.pages.weather, c.expected.weather) << c.name;
    EXPECT_EQ(start.pages.radio, c.expected.radio) << c.name;
    // A start without warnings is silent on both streams.
    EXPECT_EQ(start.out, "") << c.name;
    EXPECT_EQ(start.err, "") << c.name;
  }
}

struct StationCase {
  const char* name;
  std::vector<TextView> arguments;
  std::optional<Text> file;
  Text radio;                      // the radio's address
  std::optional<Text> station;     // what the station page plays
  Text directory;                  // the directory server given
};

TEST(Start, AStationIsTheRadiosThirdWayAndTheFirstSourceThatNamesTheRadioDecides) {
  // The build names a station and no radio host, as Velumo is built by default.
  const Hosts built_in{"weather.test", "", "https://somafm.com/groovesalad.pls"};
  // The radio's address is this same page for any station, whether an address or a name. Which
  // station it plays travels beside it in start.station, so the rows have to check both.
  const Text own(kStationPage);
  const StationCase cases[] = {
      {"the built-in station when nothing names the radio", {}, std::nullopt, own,
       "https://somafm.com/groovesalad.pls", ""},
      {"a station on the command line", {"--station", "Groove Salad"}, std::nullopt, own,
       "Groove Salad", ""},
      {"a station in the file", {}, "[Velumo]\nstation=http://s.example/live.m3u\n", own,
       "http://s.example/live.m3u", ""},
      {"the command line's host over the file's station", {"--radio-host", "cr"},
       "[Velumo]\nstation=Groove Salad\n", "http://cr/", std::nullopt, ""},
      {"the command line's station over the file's page", {"--station=https://s.example/a.pls"},
       "[Velumo]\nradio-page=https://r.example/live\n", own, "https://s.example/a.pls", ""},
      {"the file's page over the built-in station", {}, "[Velumo]\nradio-page=https://r.example/\n",
       "https://r.example/", std::nullopt, ""},
      {"the file's host over the built-in station", {}, "[Velumo]\nradio-host=fr\n", "http://fr/",
       std::nullopt, ""},
      {"the directory from the command line over the file's",
       {"--station-directory", "http://127.0.0.1:9/"},
       "[Velumo]\nstation=Groove Salad\nstation-directory=http://d.example/\n", own,
       "Groove Salad", "http://127.0.0.1:9/"},
      {"the directory from the file", {}, "[Velumo]\nstation-directory=http://d.example/\n", own,
       "https://somafm.com/groovesalad.pls", "http://d.example/"},
      {"radio off: no station", {"--radio", "off", "--station", "Groove Salad"}, std::nullopt, "",
       std::nullopt, ""},
  };
  for (const StationCase& c : cases) {
    FakeSession session;
    session.file = c.file;
    const Start start = plan_start(c.arguments, session, built_in, "1.00");
    ASSERT_TRUE(start.run) << c.name << ": " << start.err;
    EXPECT_EQ(start.pages.radio, c.radio) << c.name;
    // Reads the value only if there is a station, and turns both sides into optionals so that a
    // missing station and a wrong one fail in the same comparison.
    EXPECT_EQ(start.station ? std::optional<Text>(start.station->value) : std::nullopt, c.station)
        << c.name;
    // The directory is handed over only together with a station, so where the radio is a page, or
    // is off, an empty text is expected.
    EXPECT_EQ(start.station_directory, c.station ? c.directory : "") << c.name;
    EXPECT_EQ(start.err, "") << c.name;
  }
  // A radio host that the build names is the designed radio page, over the
  // built-in station; without a built-in station the radio host plays too.
  for (const Hosts& hosts : {Hosts{"weather.test", "radio.test", "https://somafm.com/groovesalad.pls"},
                             Hosts{"weather.test", "radio.test", ""}}) {
    FakeSession session;
    const Start start = plan_start({}, session, hosts, "1.00");
    EXPECT_EQ(start.pages.radio, "http://radio.test/") << hosts.station;
    EXPECT_FALSE(start.station) << hosts.station;
  }
}

struct PageCase {
  const char* url;
  const char* problem;  // "" when the address is good
};

TEST(PageProblem, AcceptsHttpAndHttpsAddressesWithAnyPathAndSaysWhatIsWrongWithTheRest) {
  const PageCase cases[] = {
      {"http://radio.example.com/", ""},
      {"https://radio.example.com", ""},
      {"https://radio.example.com:8443/stations/seven?play=1#now", ""},
      {"HTTP://R.EXAMPLE/", ""},
      {"http://127.0.0.1:8632/live", ""},
      {"http://[::1]:8000/", ""},
      {"https://r.example/\xe5\xa4\xa9", ""},
      {"", "is not an http: or https: address"},
      {"radio.example.com/live", "is not an http: or https: address"},
      {"ftp://r.example/", "is not an http: or https: address"},
      {"file:///etc/passwd", "is not an http: or https: address"},
      {"javascript:alert(1)", "is not an http: or https: address"},
      {"http:/r.example/", "is not an http: or https: address"},
      {"http://", "has no host"},
      {"https:///path", "has no host"},
      {"http://user:pw@r.example/", "has a user name; give none"},
      {"http://r.example:0/", "has a host \"r.example:0\" that has a port outside 1-65535"},
      {"http://r_x/", "that is not a host name or address"},
      {"http://r.example/a b", "has spaces or control characters"},
      {" http://r.example/", "has spaces or control characters"},
      {"http://r.example/\n", "has spaces or control characters"},
  };
  for (const PageCase& c : cases) {
    const Text problem = page_problem(c.url);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << '"' << c.url << '"';
    } else {
      EXPECT_THAT(problem, HasSubstr(c.problem)) << '"' << c.url << '"';
    }
  }
}

TEST(Start, ABadSettingsFileStopsTheStartEvenWhenTheCommandLineSetsBothHosts) {
  FakeSession session;
  // Neither page would take its host from this file, yet it is still parsed in full, so options on
  // the command line do not hide a mistake in it.
  session.file = "[Velumo]\nweather-host=a b\n";
  const Start start = plan({"--weather-host", "w", "--radio-host", "r"}, session);
  EXPECT_FALSE(start.run);
  EXPECT_EQ(start.status, 2);
  // Shows how a refusal from the file is put together: the program's name, the path with the line,
  // the key with its reason, and then the usage line as for a bad option.
  EXPECT_EQ(start.err, Text("velumo: ") + Text(FakeSession::kPath) +
                           ":2: weather-host: \"a b\" has spaces\n" + usage_line());
}

TEST(Start, AFileThatCannotBeReadIsNamedWithTheReason) {
  FakeSession session;
  // A file that is there but cannot be read ends the start, while a session with no file at all
  // goes on with the built-in hosts. The message has no line number because no text was parsed.
  session.read_error = "Permission denied";
  const Start start = plan({}, session);
  EXPECT_FALSE(start.run);
  EXPECT_EQ(start.status, 2);
  EXPECT_EQ(start.err,
            "velumo: " + Text(FakeSession::kPath) + ": Permission denied\n" + usage_line());
}

TEST(Start, WarningsOfTheFileGoToStderrAndTheWindowOpens) {
  FakeSession session;
  session.file = "[Velumo]\nsize=big\n";
  const Start start = plan({}, session);
  // Text on stderr does not mean a refusal, so a caller has to go by run. The warning also comes
  // without the usage line that refusals add.
  EXPECT_TRUE(start.run);
  EXPECT_EQ(start.err,
            "velumo: " + Text(FakeSession::kPath) + ":2: unknown key \"size\", ignored\n");
}

TEST(Start, HelpAndVersionNeedNoSettingsFile) {
  FakeSession session;
  // A plain start would end with status 2 on this error. Help and version must answer all the
  // same, so that they work with a broken settings file.
  session.read_error = "Permission denied";
  const Start help = plan({"--help"}, session);
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.status, 0);
  // Walks the option table itself, so an option added there is looked for in the help without a
  // change to this test.
  for (const OptionSpec& option : kOptions) EXPECT_THAT(help.out, HasSubstr(option.name));
  EXPECT_THAT(help.out, HasSubstr(FakeSession::kPath));
  // The help also gives the keys of the settings file, spelled key=value and without the dashes of
  // the options.
  EXPECT_THAT(help.out, HasSubstr("weather-host=HOST[:PORT]"));
  EXPECT_THAT(help.out, HasSubstr("radio-page=URL"));
  EXPECT_THAT(help.out, HasSubstr("radio=on|off"));
  // The built-in host in the help is the one passed to plan_start, here the weather host of
  // kBuiltIn.
  EXPECT_THAT(help.out, HasSubstr("127.0.0.1:8631"));
  EXPECT_EQ(help.err, "");

  const Start version = plan({"--version"}, session);
  EXPECT_EQ(version.status, 0);
  EXPECT_FALSE(version.run);
  EXPECT_EQ(version.out, "Velumo 1.00\n");
  EXPECT_THAT(session.calls, IsEmpty());
}

TEST(Start, AutostartSaysWhatItDidInOneLine) {
  // One session serves all three calls, because the last one depends on what the others left
  // behind: the first "off" finds the entry that "on" made, the second finds none and must say so
  // while still ending with status 0.
  FakeSession session;
  const Start on = plan({"--autostart", "on"}, session);
  EXPECT_EQ(on.out,
            "Velumo now starts with your session: /home/u/.config/autostart/velumo.desktop\n");
  const Start off = plan({"--autostart", "off"}, session);
  EXPECT_EQ(
      off.out,
      "Velumo no longer starts with your session: /home/u/.config/autostart/velumo.desktop\n");
  const Start again = plan({"--autostart", "off"}, session);
  EXPECT_THAT(again.out, HasSubstr("did not start with your session; nothing to remove"));
  for (const Start* start : {&on, &off, &again}) {
    EXPECT_FALSE(start->run);
    EXPECT_EQ(start->status, 0);
    EXPECT_EQ(start->err, "");
  }
  // The second "off" reaches the session too: plan_start does not keep track of the state itself
  // but words its line by what the session reports.
  EXPECT_THAT(session.calls,
              ElementsAre("set_autostart(on)", "set_autostart(off)", "set_autostart(off)"));
}

// A made-up language that knows a few texts, each written so that a line
// shows which of its pieces were looked up and in which order their places
// were filled.
const char* made_up(const char* english) noexcept {
  // The keys must equal the English texts to the letter, places and quotes included. If a text
  // changes in the program, its row here no longer matches and the tests below get English back.
  static const std::pair<const char*, const char*> kKnown[] = {
      {"usage: {0}", "USO {0} :OSU"},                    // text on both sides of its place
      {"show this text and end", "MOSTRA E FINE"},       // from the option table
      {"needs a value, {0}", "[{0}] VALORE"},            // the place first
      {"has a host \"{0}\" that {1}", "{1} @ {0}"},      // the places in the other order
      {"has a port outside 1-65535", "PORTA?"},          // a reason that goes into another
      {"unknown key \"{0}\", ignored", "CHIAVE <{0}>"},  // its own quotes
  };
  for (const auto& [known, translated] : kKnown) {
    // Compares the characters and not the pointers, since equal literals in different source files
    // need not share an address.
    if (std::strcmp(english, known) == 0) return translated;
  }
  // An unknown text comes back as it is, so a line may mix made-up and English pieces and shows
  // which of them this table knows.
  return english;
}

// Sets the made-up language for one test and puts back the one before.
class MadeUpLanguage {
 public:
  MadeUpLanguage() : before_(set_translator(&made_up)) {}
  // Runs even when an ASSERT leaves the test early. Without it, later tests in the same process
  // would compare their English lines with made-up ones.
  ~MadeUpLanguage() { set_translator(before_); }

 private:
  Translator before_;
};

// Every line is made of texts looked up one by one: a line put together
// outside tr() would stay English here.
TEST(Start, TheHelpAndTheRefusalsAreMadeOfTranslatedTextsWithTheirPlacesFilled) {
  // It has to be a named variable made before the first plan(): an unnamed temporary would put the
  // old translator back at the end of its own statement.
  const MadeUpLanguage language;
  FakeSession session;
  const Start help = plan({"--help"}, session);
  // "usage: {0}" became "USO {0} :OSU", so the options must stand between the two words. The next
  // check finds the closing one.
  EXPECT_THAT(help.out, StartsWith("USO velumo [--weather-host HOST[:PORT]] "));
  EXPECT_THAT(help.out, HasSubstr(" [--help] [--version] :OSU\n"));
  // Only the description is looked up; the option and its value name stay as typed. "host of the
  // radio page" is not in the table and so remains English.
  EXPECT_THAT(help.out, HasSubstr("\n  --help                      MOSTRA E FINE\n"));
  EXPECT_THAT(help.out, HasSubstr("\n  --radio-host HOST[:PORT]    host of the radio page\n"));

  const Start no_value = plan({"--autostart"}, session);
  EXPECT_EQ(no_value.status, 2);
  // The value names fill the place at the front: "[{0}] VALORE" with on|off gives "[on|off]
  // VALORE". The program's name and the option in front are not translated.
  EXPECT_THAT(no_value.err, StartsWith("velumo: --autostart: [on|off] VALORE\n"));
  EXPECT_THAT(no_value.err, HasSubstr("\nUSO velumo ["));

  // A reason inside a reason, each looked up, the places in the other order.
  const Start bad_port = plan({"--radio-page", "http://r:0/"}, session);
  // The host "r:0" first gives the port reason, which is looked up as "PORTA?". That text then
  // fills {1} and the host fills {0} of "{1} @ {0}", which makes "PORTA? @ r:0". Filling the
  // places by position and not by number would swap the two.
  EXPECT_THAT(bad_port.err, StartsWith("velumo: --radio-page: \"http://r:0/\" PORTA? @ r:0\n"));

  session.file = "[Velumo]\nsize=2\n";
  // The angle brackets come from the translation, so the quotes around a key are part of the
  // looked-up text and must not be added by the code that fills in the key.
  EXPECT_EQ(plan({}, session).err, "velumo: " + Text(FakeSession::kPath) + ":2: CHIAVE <size>\n");
}

TEST(Start, AutostartThatFailsSaysWhyWithStatusOne) {
  FakeSession session;
  // The arguments are good and the change itself fails, hence status 1, not 2, and no usage line
  // after the reason.
  session.autostart_error = "Read-only file system";
  const Start start = plan({"--autostart", "on"}, session);
  EXPECT_FALSE(start.run);
  EXPECT_EQ(start.status, 1);
  EXPECT_EQ(start.out, "");
  EXPECT_EQ(start.err, "velumo: /home/u/.config/autostart/velumo.desktop: Read-only file system\n");
}

}  // namespace
}  // namespace velumo

namespace velumo {
namespace {

// Velumo's own page, when no weather host or page is set anywhere: its place,
// units and services from the first source that names them, else the locale
// and the services' own addresses; any weather host or page keeps it off.
TEST(Start, OwnWeatherPageWithItsSettings) {
  const Hosts own{"", "radio.test"};
  FakeSession session;
  // The two locale names differ on purpose: the language has to follow messages and the units
  // measurement, so mixing them up would show in the checks below.
  session.messages = "zh_CN.UTF-8";
  session.measurement = "en_US.UTF-8";
  // Each setting finds its own source: the place here loses to --place, while the units and the
  // forecast service are not on the command line and are taken from this file, the units against
  // the en_US locale.
  session.file = "[Velumo]\nplace=Paris\nunits=metric\nforecast-service=http://127.0.0.1:9/\n";
  std::vector<TextView> line{"--place", "52.52, 13.41", "--geocoding-service", "http://g.example//"};
  Start start = plan_start(line, session, own, "1.00");
  ASSERT_TRUE(start.run) << start.err;
  EXPECT_EQ(start.pages.weather, kOwnWeatherPage);
  ASSERT_TRUE(start.weather.place);
  ASSERT_TRUE(start.weather.place->coordinates);
  // An exact comparison of doubles works here as long as parsing rounds "52.52" to the same value
  // as the compiler does for the literal. The blank after the comma in the argument must not turn
  // the pair into a place name.
  EXPECT_EQ(start.weather.place->coordinates->latitude, 52.52);
  EXPECT_EQ(start.weather.units, weather::Units::metric);
  EXPECT_EQ(start.weather.language, weather::Language::chinese);
  EXPECT_EQ(start.weather.forecast_service, "http://127.0.0.1:9");
  EXPECT_EQ(start.weather.geocoding_service, "http://g.example");

  // Without file and arguments the locale decides: the units change from the file's metric to
  // imperial because measurement is en_US. No place is made up, so it stays unset.
  session.file = std::nullopt;
  start = plan_start({}, session, own, "1.00");
  EXPECT_EQ(start.pages.weather, kOwnWeatherPage);
  EXPECT_FALSE(start.weather.place);
  EXPECT_EQ(start.weather.units, weather::Units::imperial);
  EXPECT_EQ(start.weather.forecast_service, "https://api.open-meteo.com");
  EXPECT_EQ(start.weather.geocoding_service, "https://geocoding-api.open-meteo.com");

  // Either key alone is enough, even though the build names no weather host.
  for (const char* file : {"[Velumo]\nweather-host=fw\n", "[Velumo]\nweather-page=http://w/\n"}) {
    session.file = file;
    EXPECT_NE(plan_start({}, session, own, "1.00").pages.weather, kOwnWeatherPage) << file;
  }
}

}  // namespace
}  // namespace velumo
