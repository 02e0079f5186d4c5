// SPDX-License-Identifier: GPL-3.0-or-later
// rfreg-cli export and diff --json, read back with a JSON parser and an RFC 4180
// reader and checked against show --json.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using rfreg::testing::CliOutcome;

// Reads in binary mode so the CSV's CRLF record ends reach ReadCsv unchanged.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // The reader starts with one record holding one empty field, and each character goes onto the
  // last field of the last record, so that field always exists.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    std::string& field = records.back().back();
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote and the second is skipped: "a""b"
      // reads as a"b.
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        // A lone quote only ends the quoted part; characters after it and before the next comma
        // still join the same field.
        quoted = false;
      } else {
        // Commas, CR and LF inside quotes are field text, so a quoted option text with a comma
        // stays one field.
        field += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      // A comma outside quotes opens a new empty field in the current record.
      records.back().emplace_back();
    } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Only CRLF ends a record; the LF is skipped here, and a bare LF outside quotes is kept as
      // field text.
      ++i;
      records.emplace_back(1);
    } else {
      field += ch;
    }
  }
  // Text ending in CRLF leaves a last record holding one empty field, which is dropped; empty
  // input gives no records.
  if (records.back() == std::vector<std::string>(1)) records.pop_back();
  return records;
}

// Each test gets a scratch folder under the temp directory named after the test, emptied first so
// leftovers from an earlier run can't change a result.
class ExportCli : public ::testing::Test {
 protected:
  ExportCli() {
    dir = fs::temp_directory_path() /
          ("rfreg_export_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ExportCli() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  CliOutcome Cli(const std::vector<std::string>& args) const {
    return rfreg::testing::RunCli(args);
  }

  fs::path dir;
};

TEST_F(ExportCli, JsonAndCsvAgreeWithShow) {
  // An option text with a comma, a split field, a 24-bit register and a field whose
  // bits are not at the bottom of its register.
  ASSERT_EQ(Cli({"set", "--defaults", "Combo_Page8_2=6", "0A.ETH=5", "PB0E.Long_Button=7",
                 "Text_SDR=12", "-o", Path("s.cfg")})
                .code,
            0);
  // show --json is the reference; both export formats are checked against it.
  const CliOutcome show = Cli({"show", Path("s.cfg"), "--json"});
  ASSERT_EQ(show.code, 0) << show.err;
  const json shown = json::parse(show.out);
  const CliOutcome exported = Cli({"export", Path("s.cfg"), "--format", "json"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const json doc = json::parse(exported.out);
  const CliOutcome csv = Cli({"export", Path("s.cfg"), "--format", "csv", "-o", Path("s.csv")});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out, "");
  const auto records = ReadCsv(Slurp(Path("s.csv")));

  EXPECT_EQ(doc.at("registers"), shown.at("registers"));
  const json& fields = doc.at("fields");
  // Each CSV row after the header and the field rows is one byte, from the ID code or from a byte
  // page, so the row count is fields + 1 + bytes.
  size_t bytes = doc.at("id_code").size();
  for (const auto& [id, page] : doc.at("byte_pages").items()) bytes += page.size();
  ASSERT_EQ(records.size(), fields.size() + 1 + bytes);
  EXPECT_EQ(records[0],
            (std::vector<std::string>{"register", "control", "name", "bits", "value", "text"}));
  size_t fieldControls = 0;
  // Counts the controls that should get a field entry: a bool adds 0 or 1, and frequency controls
  // and the byte boxes of PB9, PB10, PB12 and the ID code are left out.
  for (const auto& [name, value] : shown.at("controls").items()) {
    fieldControls +=
        name.find("freq_") == std::string::npos && name.find("_PagePB9_") == std::string::npos &&
        name.find("_PagePB10_") == std::string::npos &&
        name.find("_PagePB12_") == std::string::npos && name.find("_IDcode_") == std::string::npos;
  }
  EXPECT_EQ(fields.size(), fieldControls);

  for (size_t i = 0; i < fields.size(); ++i) {
    const json& f = fields[i];
    const std::string control = f.at("control");
    SCOPED_TRACE(control);
    const json& state = shown.at("controls").at(control);
    // A control shown as a string is compared by its text, a Check_ control by its 0/1 number and
    // its text "1" or "0", and any other control by its option position.
    if (state.is_string()) {
      EXPECT_EQ(f.at("text"), state);
    } else if (control.rfind("Check_", 0) == 0) {
      EXPECT_EQ(f.at("value"), state);
      EXPECT_EQ(f.at("text"), state.get<int>() ? "1" : "0");
    } else {
      EXPECT_EQ(f.at("value"), state);  // a combo box: the option position is the number
    }
    // The number is in the register at the field's bits.
    const std::string bits = f.at("bits");
    // Only fields in one contiguous bit run are checked here. For "5:2", hi is 5 and lo is 2, the
    // mask is (1 << 4) - 1 = 15, and the value is (reg >> 2) & 15, which is 6 for GIO1S. A single
    // bit such as "3" uses hi as lo, and split runs like "15,8:7" are skipped.
    if (bits.find(',') == std::string::npos) {
      const size_t colon = bits.find(':');
      const int hi = std::stoi(bits.substr(0, colon));
      const int lo = colon == std::string::npos ? hi : std::stoi(bits.substr(colon + 1));
      // The register is read as int64_t so a 24-bit value fits without sign trouble.
      const int64_t reg = shown.at("registers").at(f.at("register").get<std::string>());
      EXPECT_EQ(f.at("value"), (reg >> lo) & ((int64_t{1} << (hi - lo + 1)) - 1));
    }
    // CSV rows follow the JSON field order one to one, with the value written as decimal text.
    const std::vector<std::string> row = {
        f.at("register"), control, f.at("name"), bits, std::to_string(f.at("value").get<int64_t>()),
        f.at("text")};
    EXPECT_EQ(records[i + 1], row);
  }

  // A missing control gives a null JSON, so the whole-object comparisons below fail rather than
  // throw.
  auto field = [&](const std::string& control) {
    for (const json& f : fields) {
      if (f.at("control") == control) return f;
    }
    return json();
  };
  EXPECT_EQ(field("Combo_Page8_2"), json::parse(R"({"register": "PA08", "control": "Combo_Page8_2",
      "name": "GIO1S", "label": "GIO1S[3:0] - GIO1 pin function", "bits": "5:2", "value": 6,
      "text": "SDO, 4 wire SPI data out"})"));
  // The split field set with 0A.ETH=5 keeps its bits as "15,8:7".
  EXPECT_EQ(field("Combo_RX1_7"), json::parse(R"({"register": "0A", "control": "Combo_RX1_7",
      "name": "ETH", "label": "ETH[2:0] -ID code error Bit", "bits": "15,8:7", "value": 5,
      "text": "5"})"));
  EXPECT_EQ(field("Text_PagePB14_16").at("value"), 7);
  EXPECT_EQ(field("Text_SDR").at("value"), 12);
}

TEST_F(ExportCli, ExportWritesStandardOutputOrOneWholeFile) {
  const CliOutcome out = Cli({"export", "--defaults", "--format", "c"});
  ASSERT_EQ(out.code, 0) << out.err;
  // The C header begins with its 61-character banner comment.
  EXPECT_EQ(out.out.substr(0, 61), "/* Register settings of the RF transceiver, written by rfreg.");
  ASSERT_EQ(Cli({"export", "--defaults", "--format", "c", "-o", Path("s.h")}).code, 0);
  // Writing to a file gives the same bytes as standard output.
  EXPECT_EQ(Slurp(Path("s.h")), out.out);
  // Replacing a file leaves no temporary file behind.
  ASSERT_EQ(Cli({"export", "--defaults", "--format", "csv", "-o", Path("s.h")}).code, 0);
  // The CSV header ends in CRLF, and the first data row starts with a register id beginning "0".
  EXPECT_EQ(Slurp(Path("s.h")).substr(0, 40), "register,control,name,bits,value,text\r\n0");
  // Only s.h remains in the folder after it was replaced.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // s.h
}

TEST_F(ExportCli, ErrorsWriteNothingAndExitWithTwo) {
  ASSERT_EQ(Cli({"defaults", "-o", Path("d.cfg")}).code, 0);
  // The folder is an existing path that is not a regular file, used as an output target below.
  fs::create_directories(Path("folder"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"export", "--format", "c", "-o", Path("out")},
       "rfreg-cli: export: give FILE or --defaults\n"},
      {{"export", Path("d.cfg"), "--defaults", "--format", "c", "-o", Path("out")},
       "rfreg-cli: export: give FILE or --defaults\n"},
      {{"export", Path("missing.cfg"), "--format", "json", "-o", Path("out")},
       "rfreg-cli: Cannot open \"" + Path("missing.cfg") + "\": No such file or directory\n"},
      {{"export", Path("d.cfg"), "--format", "h", "-o", Path("out")},
       "--format: h not in {c,json,csv}\nRun with --help for more information.\n"},
      {{"export", Path("d.cfg"), "--format", "csv", "-o", Path("no/out")},
       "rfreg-cli: Cannot write \"" + Path("no/out") + "\": No such file or directory\n"},
      {{"export", Path("d.cfg"), "--format", "csv", "-o", Path("folder")},
       "rfreg-cli: Cannot write \"" + Path("folder") + "\": not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliOutcome r = Cli(c.args);
    // Each failure exits with 2, prints only the expected message, creates no output file and
    // writes nothing into the folder.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(Path("out")));
    EXPECT_TRUE(fs::is_empty(Path("folder")));
  }
}

// The byte strings and the ID code are part of the hand-off in every format: bytes in
// the order the chip gets them (the highest box first), as the C header has them.
TEST_F(ExportCli, JsonAndCsvCarryTheByteStringsAndTheIdCode) {
  ASSERT_EQ(Cli({"set", "--defaults", "Text_PagePB9_15=AB", "Text_PagePB10_0=01",
                 "Text_PagePB12_0=7F", "Text_IDcode_7=5A", "Text_IDcode_4=C3", "-o", Path("s.cfg")})
                .code,
            0);
  const CliOutcome exported = Cli({"export", Path("s.cfg"), "--format", "json"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  const json doc = json::parse(exported.out);
  // Box numbers count down from the first byte: PB9_15 is byte 0 of PB09's 16 bytes, PB10_0 is
  // byte 15 of 16, PB12_0 is byte 16 of PB0C's 17, and of the 4 ID code bytes IDcode_7 is byte 0
  // and IDcode_4 is byte 3.
  std::vector<int> pb09(16, 0), pb0a(16, 0), pb0c(17, 0);
  pb09[0] = 0xAB;
  pb0a[15] = 0x01;
  pb0c[16] = 0x7F;
  EXPECT_EQ(doc.at("byte_pages"), (json{{"PB09", pb09}, {"PB0A", pb0a}, {"PB0C", pb0c}}));
  EXPECT_EQ(doc.at("id_code"), (json{0x5A, 0, 0, 0xC3}));

  ASSERT_EQ(Cli({"export", Path("s.cfg"), "--format", "csv", "-o", Path("s.csv")}).code, 0);
  const std::string csv = Slurp(Path("s.csv"));
  // Byte rows leave bits empty and give the value in decimal next to its hex text, for example
  // 0xAB = 171. The CRLF on both sides makes each pattern match one whole row.
  for (const char* row : {"\r\nPB09,Text_PagePB9_15,byte 0,,171,AB\r\n",
                          "\r\nPB0A,Text_PagePB10_0,byte 15,,1,01\r\n",
                          "\r\nPB0C,Text_PagePB12_0,byte 16,,127,7F\r\n",
                          "\r\nID,Text_IDcode_7,byte 0,,90,5A\r\n",
                          "\r\nID,Text_IDcode_4,byte 3,,195,C3\r\n"}) {
    EXPECT_NE(csv.find(row), std::string::npos) << row;
  }
}

TEST_F(ExportCli, DiffJsonListsTheSameDifferencesAsItsText) {
  ASSERT_EQ(Cli({"defaults", "-o", Path("a.cfg")}).code, 0);
  ASSERT_EQ(Cli({"set", "--defaults", "0C.RTH=171", "Combo_RX1_7=6", "Text_IDcode_0=1", "-o",
                 Path("b.cfg")})
                .code,
            0);
  const CliOutcome same = Cli({"diff", Path("a.cfg"), Path("a.cfg"), "--json"});
  // Identical files exit with 0 and give empty lists, and differing files exit with 1.
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(json::parse(same.out), json::parse(R"({"registers": [], "fields": []})"));
  const CliOutcome diff = Cli({"diff", "--json", Path("a.cfg"), Path("b.cfg")});
  EXPECT_EQ(diff.code, 1) << diff.err;
  // ETH goes from 1 to 6 over bits 15,8:7: 1 sets only bit 7, and 6 sets bits 15 and 8, so 0A goes
  // from 0x1890 = 6288 to 0x9910 = 39184. RTH shows up both as register 0C and as field
  // Text_ADC_0. The ID code change is listed only as a field, with a null name and string values.
  EXPECT_EQ(json::parse(diff.out), json::parse(R"({
    "registers": [{"id": "0A", "a": 6288, "b": 39184}, {"id": "0C", "a": 0, "b": 171}],
    "fields": [{"control": "Combo_RX1_7", "name": "ETH", "a": 1, "b": 6},
               {"control": "Text_ADC_0", "name": "RTH", "a": 0, "b": 171},
               {"control": "Text_IDcode_0", "name": null, "a": "00", "b": "1"}]})"));
}

}  // namespace
