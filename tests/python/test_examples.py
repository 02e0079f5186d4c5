# SPDX-License-Identifier: GPL-3.0-or-later
# The scripts of examples/, run as a user runs them, against the simulated board in
# process and rfreg-sim on a pty, a faulty one too.
import json
import os
import subprocess
import sys

import rfreg
from conftest import EXAMPLES, cli


def run_example(name, *args):
    return subprocess.run([sys.executable, os.path.join(EXAMPLES, name), *args],
                          capture_output=True, text=True)


def sweep_lines(records):
    return [f"{r['rf_mhz']:g} MHz: FB={r['fb']} VCB={r['vcb']} VB={','.join(map(str, r['vb']))} "
            f"RLM={r['rlm']} RHM={r['rhm']} {'OK' if r['ok'] else 'FAILED'}" for r in records]


def test_calibration_sweep_prints_the_records_of_rfreg_cli_sweep(sim):
    expected = [json.loads(line) for line in cli(
        "sweep", "--sim", "--from", "470", "--to", "510", "--step", "10", "--json").splitlines()]
    run = run_example("calibration_sweep.py")
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == sweep_lines(expected)
    assert run.stdout.splitlines()[2] == "490 MHz: FB=8 VCB=9 VB=5,6,7 RLM=60 RHM=140 OK"

    failing = sim("--cal-fail", "fb")
    run = run_example("calibration_sweep.py", failing.path)
    assert run.returncode == 0, run.stderr
    assert len(run.stdout.splitlines()) == 5
    assert all(line.endswith(" FAILED") for line in run.stdout.splitlines())


def test_production_check_names_the_board_that_failed(sim, tmp_path):
    s = rfreg.Settings()
    for box, byte in zip(("Text_IDcode_7", "Text_IDcode_6", "Text_IDcode_5", "Text_IDcode_4"),
                         ("54", "75", "4C", "71")):
        s[box] = byte
    s.save(str(tmp_path / "s.cfg"))
    good, faulty = sim(), sim("--fault", "nak:WC:3")
    run = run_example("production_check.py", str(tmp_path / "s.cfg"), "sim", good.path,
                      faulty.path)
    assert run.returncode == 1, run.stderr
    assert run.stdout.splitlines() == [
        "sim: ok: FB=8 VCB=9 ID=54754C71",
        f"{good.path}: ok: FB=8 VCB=9 ID=54754C71",
        f"{faulty.path}: failed: load-all at '$WC02D800\\r': NAK",
    ]
    # The good board got Load All, the calibration, the strobe and the ID read.
    assert "> $WS02\\x0D" in good.frames()
