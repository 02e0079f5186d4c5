# SPDX-License-Identifier: GPL-3.0-or-later
# rfreg.Board against rfreg-sim on a pty, beside rfreg-cli on a second one: the same
# frames reach the simulated chip and the same results come back; faults of the
# simulated board raise rfreg.BoardError naming the command, the frame and the reason.
import json
import os

import pytest

import rfreg
from conftest import cli

RX_FIFO = bytes((0xC0 + i) % 256 for i in range(64))


def edited_settings():
    s = rfreg.Settings()
    s["0A.ETH"] = 5
    s["PA0E.IDL"] = 3
    s["Text_IDcode_7"] = "A5"
    return s


def cli_json(*args):
    """The last JSON line rfreg-cli printed."""
    return json.loads(cli(*args, check=False).strip().splitlines()[-1])


GREETING = ("> $T\\x0D", "> $D1\\x0D")


def without_scans(frames):
    """The frames and replies but each scan's greeting: rfreg-cli scans once a command."""
    out = []
    greeting = False
    for line in frames:
        if line in GREETING:
            greeting = True
        elif greeting and line.startswith("< "):
            greeting = False
        else:
            greeting = False
            out.append(line)
    return out


def host_frames(path):
    with open(path, encoding="latin-1") as f:
        return [line.split(" ", 1)[1] for line in f]


def test_load_all_sends_and_says_what_rfreg_cli_does(sim, tmp_path):
    s = edited_settings()
    s.save(str(tmp_path / "s.cfg"))
    py_sim, cli_sim = sim(), sim()
    with rfreg.Board(py_sim.path, trace=str(tmp_path / "py.trace")) as b:
        summary = b.load_all(s)
    expected = cli_json("load-all", "--port", cli_sim.path, "--config", str(tmp_path / "s.cfg"),
                        "--json", "--trace", str(tmp_path / "cli.trace"))
    assert summary["ok"] is True
    assert (summary["written"], summary["failed"], summary["first_failed"]) == (52, 0, None)
    assert summary["status"] == expected["status"] == "Write Control Register Completed"
    assert summary["log"] == expected["log"]
    assert summary["log"].endswith("Load All: 52 written, 0 failed\r\n")
    assert py_sim.frames() == cli_sim.frames()
    assert host_frames(tmp_path / "py.trace") == host_frames(tmp_path / "cli.trace")
    assert "> $WC0A9890\\x0D" in py_sim.frames()


def test_init_rf_returns_the_record_of_init_rf_json(sim, tmp_path):
    s = edited_settings()
    s.rf_mhz = 490
    s.save(str(tmp_path / "s.cfg"))
    py_sim, cli_sim = sim(), sim()
    with rfreg.Board(py_sim.path) as b:
        record = b.init_rf(s)
    assert isinstance(record, rfreg.CalibrationRecord)
    assert record == cli_json("init-rf", "--port", cli_sim.path, "--config",
                              str(tmp_path / "s.cfg"), "--json")["result"]
    assert record["rf_mhz"] == 490 and record["ok"] is True and len(record["vb"]) == 3
    assert py_sim.frames() == cli_sim.frames()
    assert "<td>490.0</td><td>8</td>" in record._repr_html_()


def test_reads_bring_back_what_rfreg_cli_json_gives(sim, tmp_path):
    (tmp_path / "rx.txt").write_text("".join(f"{b:02X}\n" for b in RX_FIFO))
    board_args = ("--id", "A5B6C7D8E9F00112", "--rx-fifo", str(tmp_path / "rx.txt"))
    py_sim, cli_sim = sim(*board_args), sim(*board_args)
    s = edited_settings()
    s.save(str(tmp_path / "s.cfg"))
    port = ("--port", cli_sim.path, "--config", str(tmp_path / "s.cfg"))
    with rfreg.Board(py_sim.path) as b:
        assert b.id_read(s) == bytes.fromhex("A5B6C7D8E9F00112")  # as the board started
        assert b.id_read() == bytes.fromhex("A5B6C7D8")  # IDL of the start-up settings
        cli("id-read", *port)
        cli("id-read", "--port", cli_sim.path)
        b.load_all(s)
        cli("load-all", *port)
        reads = {}
        for register in ("00", "0E", "PA03", "PB09"):
            reads[register] = b.read(register, s)
            expected = cli_json("read", register, *port, "--json")
            assert reads[register] == {k: expected[k] for k in reads[register]}, register
        assert reads["00"]["value"] == s.registers["00"]
        status = b.status(s)
        assert isinstance(status, rfreg.StatusReading)
        assert status["registers"] == cli_json("status", *port, "--json")["registers"]
        assert "<td>CSC[2:0]</td>" in status._repr_html_()
        id_code = b.id_read(s)
        assert id_code == bytes(cli_json("id-read", *port, "--json")["id"])
        assert id_code == bytes.fromhex("A500000000000000")  # as Load All wrote it
        assert b.fifo_read() == RX_FIFO == bytes(
            cli_json("fifo-read", "--port", cli_sim.path, "--json")["fifo"])
    assert without_scans(py_sim.frames()) == without_scans(cli_sim.frames())


@pytest.mark.parametrize("call, cli_args", [
    (lambda b, s, data: b.strobe("RX"), ["strobe", "rx"]),
    (lambda b, s, data: b.strobe("d_sleep_tri"), ["strobe", "d_sleep_tri"]),
    (lambda b, s, data: b.reset(), ["reset"]),
    (lambda b, s, data: b.tfr(), ["tfr"]),
    (lambda b, s, data: b.rfr(), ["rfr"]),
    (lambda b, s, data: b.write("0A", s), ["write", "0A", "--config", "{cfg}"]),
    (lambda b, s, data: b.write("PB09", s), ["write", "PB09", "--config", "{cfg}"]),
    (lambda b, s, data: b.id_write(s), ["id-write", "--config", "{cfg}"]),
    (lambda b, s, data: b.fifo_write(bytes(range(64))), ["fifo-write", "{data}"]),
    (lambda b, s, data: b.fifo_write(data), ["fifo-write", "{data}"]),
])
def test_commands_reach_the_chip_as_rfreg_cli_sends_them(sim, tmp_path, call, cli_args):
    data = tmp_path / "tx.txt"
    data.write_text("".join(f"{b:02X}\r\n" for b in range(64)))
    s = edited_settings()
    s.save(str(tmp_path / "s.cfg"))
    py_sim, cli_sim = sim(), sim()
    with rfreg.Board(py_sim.path) as b:
        call(b, s, str(data))
        log = b.log
    args = [a.format(cfg=tmp_path / "s.cfg", data=data) for a in cli_args]
    assert log == cli_json(*args, "--port", cli_sim.path, "--json")["log"]
    assert py_sim.frames() == cli_sim.frames()
    assert len(py_sim.received()) > 2  # beyond the scan's two frames


@pytest.mark.parametrize("board_args, call, command, frame, reason", [
    (("--fault", "nak:WC:3"), lambda b: b.load_all(edited_settings()), "load-all",
     "$WC02D800\r", "NAK"),
    (("--fault", "silent:RC"), lambda b: b.read("0E"), "read 0E", "$RC0E\r", "time-out"),
    # No '$' opens the reply: nothing that could be one came.
    (("--fault", "garbage:WS"), lambda b: b.strobe("Sleep"), "strobe sleep", "$WS00\r",
     "time-out"),
    (("--fault", "short:RC"), lambda b: b.read("0E"), "read 0E", "$RC0E\r", "bad reply"),
    (("--fault", "nak:RF"), lambda b: b.fifo_read(), "fifo-read", "$RF\r", "NAK"),
])
def test_a_faulty_board_raises_board_error(sim, board_args, call, command, frame, reason):
    board = sim(*board_args)
    with rfreg.Board(board.path) as b:
        with pytest.raises(rfreg.BoardError) as raised:
            call(b)
        e = raised.value
        assert e.command == command
        if frame is not None:
            assert e.frame == frame
        assert e.reason == reason
        assert e.status == b.status_text and "Fail" in e.status
        assert e.command in str(e) and reason in str(e)
        b.reset()  # the board still takes commands


def test_load_all_failure_carries_its_summary(sim):
    board = sim("--fault", "nak:WC:3")
    with rfreg.Board(board.path) as b:
        with pytest.raises(rfreg.BoardError) as raised:
            b.load_all(edited_settings())
    summary = raised.value.summary
    assert summary["ok"] is False
    assert (summary["written"], summary["failed"]) == (51, 1)
    assert summary["first_failed"] == "02"
    assert summary["log"] == raised.value.log


def test_a_failed_calibration_raises_with_its_record(sim):
    board = sim("--cal-fail", "fb")
    with rfreg.Board(board.path) as b:
        with pytest.raises(rfreg.BoardError) as raised:
            b.init_rf(rfreg.Settings())
    e = raised.value
    assert e.command == "init-rf" and e.frame is None
    assert e.summary["ok"] is False and e.summary["fbcf"] == 1


def test_a_run_without_results_reads_as_none(sim):
    board = sim("--fault", "silent:S0")
    with rfreg.Board(board.path) as b:
        with pytest.raises(rfreg.BoardError) as raised:
            b.init_rf(rfreg.Settings())
    record = raised.value.summary
    assert record["ok"] is False and record["rf_mhz"] == 433.2
    readings = ("fb", "fbcf", "vcb", "vccf", "vb", "vbcf", "rlm", "rhm")
    assert [record[k] for k in readings] == [None] * len(readings)
    assert "<td>None</td>" not in rfreg.CalibrationRecord(record)._repr_html_()
    # The run ended at the reset: nothing was read from the chip.
    assert not [f for f in board.received() if f.startswith("$R")]


def test_no_board_raises_board_error(sim, tmp_path):
    with pytest.raises(rfreg.BoardError) as raised:
        rfreg.Board(str(tmp_path / "no-such-port"))
    assert raised.value.command == "scan"
    assert "No Device Detected!!" in raised.value.reason
    silent = sim("--fault", "silent:*")
    with pytest.raises(rfreg.BoardError):
        rfreg.Board(silent.path)


def test_bad_arguments_raise_before_anything_is_sent():
    with rfreg.Board("sim") as b:
        with pytest.raises(KeyError):
            b.read("ZZ")
        with pytest.raises(KeyError):
            b.read(0x10)
        with pytest.raises(ValueError, match="cannot be read"):
            b.read("08")
        with pytest.raises(ValueError, match="cannot be written"):
            b.write("08", rfreg.Settings())
        with pytest.raises(ValueError, match="RX"):
            b.strobe("warp")
        with pytest.raises(ValueError, match="64 bytes"):
            b.fifo_write(bytes(3))
        with pytest.raises(ValueError):
            b.sweep(rfreg.Settings(), 500, 400, 10)
        with pytest.raises(rfreg.FileError):
            b.fifo_write("/no/such/data.txt")
    with pytest.raises(ValueError, match="closed"):
        b.reset()


def test_the_simulated_board_in_process():
    s = rfreg.Settings()
    with rfreg.Board("sim") as b:
        assert b.port == "sim" and b.connection == "Board: sim"
        assert b.load_all(s)["written"] == 52
        records = b.sweep(s, 470, 510, 20)
    assert [r["rf_mhz"] for r in records] == [470, 490, 510]
    assert all(r["ok"] for r in records)


def test_a_link_planted_in_a_shared_folder_is_not_followed(sim, tmp_path):
    """Another user's link to a file of yours, in a folder such as /tmp: neither a save
    nor a trace follows it, and the file stays as it was."""
    if os.geteuid() != 0:
        pytest.skip("only root may give a link to another owner")
    shared = tmp_path / "shared"
    shared.mkdir()
    shared.chmod(0o1777)
    precious = tmp_path / "precious.conf"
    precious.write_text("precious")
    planted = shared / "plan.cfg"
    planted.symlink_to(precious)
    os.lchown(planted, 65534, -1)
    why = f"{planted} is a link owned by another user in a shared folder, so it was not followed"
    with pytest.raises(rfreg.FileError) as saved:
        rfreg.Settings().save(str(planted))
    assert str(saved.value) == f'Cannot save "{planted}": {why}; nothing was written'
    with pytest.raises(rfreg.FileError) as traced:
        rfreg.Board(sim().path, trace=str(planted))
    assert str(traced.value) == f"cannot write the trace file {planted}: {why}"
    assert precious.read_text() == "precious"
