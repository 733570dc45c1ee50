"""The command line the native writer's Python tests share: <mkisofs> <work folder> [unittest options]."""
import os
import sys
import unittest


def main(test_module):
    """Sets the test module's WRITER and WORK from the command line and runs its tests."""
    test_module['WRITER'] = os.path.abspath(sys.argv[1])
    test_module['WORK'] = os.path.abspath(sys.argv[2])
    os.makedirs(test_module['WORK'], exist_ok=True)
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[3:])
