# SPDX-License-Identifier: GPL-3.0-or-later
# rfreg.Settings against rfreg-cli: the same files byte for byte, the same values,
# differences and exports, and the errors a script gets for bad names, values and files.
import json

import pytest

import rfreg
from conftest import cli

# Every kind of control and every split field, as a script and rfreg-cli name them.
EDITS = [
    ("Check_PLL4_15", 1),
    ("Combo_RX1_7", 5),
    ("Text_SDR", 12),
    ("0A.ETH", 5),
    ("PA0E.PML", 7),
    ("PA0E.IDL", 3),
    ("PA0F.MRCT", 1000),
    ("PA0D.FEP", 200),
    ("PA0A.FEP", 1),
    ("PB03.RNUM", 15),
    ("crystal_freq_0", "16"),
    ("Text_IDcode_7", "A5"),
]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def test_start_up_settings_save_as_the_cli_writes_them(tmp_path):
    rfreg.Settings().save(str(tmp_path / "py.cfg"))
    cli("defaults", "-o", str(tmp_path / "cli.cfg"))
    assert read_bytes(tmp_path / "py.cfg") == read_bytes(tmp_path / "cli.cfg")


def test_edits_save_the_bytes_rfreg_cli_set_writes(tmp_path):
    s = rfreg.Settings()
    for name, value in EDITS:
        s[name] = value
    assert s.dirty
    s.save(str(tmp_path / "py.cfg"))
    cli("set", "--defaults", "-o", str(tmp_path / "cli.cfg"),
        *[f"{name}={value}" for name, value in EDITS])
    assert read_bytes(tmp_path / "py.cfg") == read_bytes(tmp_path / "cli.cfg")
    assert not s.dirty

    # Opened and saved again: nothing moves.
    again = rfreg.Settings.open(str(tmp_path / "cli.cfg"))
    again.save(str(tmp_path / "again.cfg"))
    assert read_bytes(tmp_path / "again.cfg") == read_bytes(tmp_path / "cli.cfg")


def test_values_read_back_as_show_json_gives_them(tmp_path):
    s = rfreg.Settings()
    for name, value in EDITS:
        s[name] = value
    s.save(str(tmp_path / "edited.cfg"))
    shown = json.loads(cli("show", str(tmp_path / "edited.cfg"), "--json"))
    assert dict(s.registers.items()) == shown["registers"]
    assert s.registers[0x0A] == shown["registers"]["0A"] == s.registers["0A"]
    assert rfreg.Settings.open(str(tmp_path / "edited.cfg")).labels == shown["labels"]
    assert s.labels == dict(shown["labels"], caption="Korvath_20210413")
    for name in ("Check_PLL4_15", "Combo_RX1_7", "Text_SDR"):
        assert s[name] == int(shown["controls"][name])
    assert s["Text_IDcode_7"] == shown["controls"]["Text_IDcode_7"] == "A5"
    assert s["0A.ETH"] == 5
    assert s.fields("PA0F")["MRCT"] == 1000
    assert s.fields("0A")["ETH"] == 5


def test_calculator_properties_run_the_calculator(tmp_path):
    s = rfreg.Settings()
    s.rf_mhz = 433.92
    assert s.rf_mhz == 433.92
    assert s["RF_freq_0"] == "433.92"
    s.save(str(tmp_path / "py.cfg"))
    cli("set", "--defaults", "-o", str(tmp_path / "cli.cfg"), "RF_freq_0=433.92")
    assert read_bytes(tmp_path / "py.cfg") == read_bytes(tmp_path / "cli.cfg")
    assert s.labels["ncounter_0"] != rfreg.Settings().labels["ncounter_0"]


def test_diff_and_export_are_the_cli_s(tmp_path):
    a = rfreg.Settings()
    b = a.copy()
    for name, value in EDITS:
        b[name] = value
    a.save(str(tmp_path / "a.cfg"))
    b.save(str(tmp_path / "b.cfg"))
    assert a.diff(b) == json.loads(
        cli("diff", str(tmp_path / "a.cfg"), str(tmp_path / "b.cfg"), "--json", check=False))
    assert a.diff(a.copy())["registers"] == []
    for form in ("c", "json", "csv"):
        assert b.export(form) == cli("export", str(tmp_path / "b.cfg"), "--format", form)


@pytest.mark.parametrize("name, value, error", [
    ("Text_SDR", 128, ValueError),           # more than the field holds
    ("Text_SDR", "abc", ValueError),         # the box does not take letters
    ("Check_PLL4_15", 2, ValueError),        # a check box takes 0 or 1
    ("Combo_RX1_7", 99, ValueError),         # no such option
    ("RF_freq_0", -1.5, ValueError),         # the box takes no sign
    ("Text_SDR", [1], TypeError),
    ("Text_NOPE", 1, KeyError),
    ("0A.NOPE", 1, KeyError),
    ("ZZ.ETH", 1, KeyError),
])
def test_bad_edits_raise_and_change_nothing(name, value, error):
    s = rfreg.Settings()
    with pytest.raises(error):
        s[name] = value
    assert not s.dirty
    assert dict(s.registers.items()) == dict(rfreg.Settings().registers.items())


def test_bad_names_raise_key_error():
    s = rfreg.Settings()
    for key in ("Text_NOPE", "0A.NOPE"):
        with pytest.raises(KeyError):
            s[key]
    for register in (0x10, "PA10", "08", "PB09"):  # no register, a page window, a byte page
        with pytest.raises(KeyError):
            s.registers[register]
    with pytest.raises(KeyError):
        s.fields("ZZ")
    with pytest.raises(ValueError):
        s.export("pdf")


def test_files_that_cannot_be_read_or_written_raise_file_error(tmp_path):
    (tmp_path / "binary.cfg").write_bytes(b"\x00\x01\x02")
    (tmp_path / "folder").mkdir()
    for path in (tmp_path / "missing.cfg", tmp_path / "binary.cfg", tmp_path / "folder"):
        with pytest.raises(rfreg.FileError) as raised:
            rfreg.Settings.open(str(path))
        assert str(path) in str(raised.value)
    with pytest.raises(rfreg.FileError):
        rfreg.Settings().save(str(tmp_path / "folder"))
    with pytest.raises(rfreg.FileError):
        rfreg.Settings().save(str(tmp_path / "no" / "such" / "folder.cfg"))


def test_notebook_table_lists_every_register():
    s = rfreg.Settings()
    s["0A.ETH"] = 5
    html = s._repr_html_()
    assert html.startswith("<table><tr><th>register</th><th>caption</th><th>value</th></tr>")
    assert "<tr><td>0A</td><td>[0A] Rx I</td><td>0x9890</td></tr>" in html
    assert html.count("<tr>") == len(s.registers) + 1
    help_text = rfreg.Settings.__doc__ + rfreg.Board.__doc__ + rfreg.BoardError.__doc__
    assert "REG.FIELD" in help_text and "KeyboardInterrupt" in help_text
