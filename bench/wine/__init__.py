"""Measurements of the Windows programs under the Wine bench, one figure per module."""
