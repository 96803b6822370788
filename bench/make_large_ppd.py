#!/usr/bin/env python3
"""Writes a large vendor PPD for the benchmarks: the size and mix of a big
production printer's file, in the vendor grammar and in standard PPD syntax,
so that libcups reads the same file as our parser.

    bench/make_large_ppd.py OUT.ppd [--scale N]

Everything is derived from the loop counters, so the same scale always gives
the same bytes. Scale 1 writes about 2.4 MB: some 4,000 controls of every
kind, 10,000 constraint lines and 800 job notes. Every line stays within 255
bytes (the PPD line limit our reader enforces).

Defaults never conflict with each other: constraint lines only pair non-default
choices with either a non-default choice or the other option's default, so
libcups' ppdConflicts is 0 after ppdMarkDefaults and about half of the
questions the constraint benchmark asks come out "constrained".
"""

import argparse
import sys

PAGES = 20
PANES = 60
GROUPS = 240
POPUPS = 1600
POPUP_CHOICES = 8
PICK_MANY = 200
BOOLEANS = 600
RANGES = 300
UNIT_RANGES = 100
FLOAT_RANGES = 200
BLOCK_NOTES = 600
LOOSE_NOTES = 200
SPECIALS = 100
SHORTCUTS = 24
CONSTRAINT_PAIRS = 4000   # mirrored: two *UIConstraints lines each
VENDOR_CONSTRAINTS = 1200  # *%KAVUIConstraints
REQUIRES = 600             # *%KAVUIRequires
WHOLE_OPTION = 200         # lines that leave a choice out


def header(out):
    out.append('*PPD-Adobe: "4.3"')
    out.append('*% Generated benchmark PPD: a large Orlix production printer.')
    out.append('*FormatVersion: "4.3"')
    out.append('*FileVersion: "9.9"')
    out.append('*LanguageVersion: English')
    out.append('*LanguageEncoding: ISOLatin1')
    out.append('*PCFileName: "ORXBENCH.PPD"')
    out.append('*Manufacturer: "Orlix"')
    out.append('*Product: "(Orlix Bench)"')
    out.append('*PSVersion: "(3017.102) 0"')
    out.append('*ModelName: "Orlix Bench PS"')
    out.append('*ShortNickName: "Orlix Bench PS"')
    out.append('*NickName: "Orlix Bench PS v9.9"')
    out.append('*%VXFileVersion: 9.9.0')
    out.append('*%VXVersion: 7.20.14')
    out.append('*%VXVersionMac: 7.20.14')
    out.append('*LanguageLevel: "3"')
    out.append('*ColorDevice: True')
    out.append('*DefaultColorSpace: CMYK')
    out.append('*TTRasterizer: Type42')
    out.append('*FileSystem: True')
    out.append('*Throughput: "75"')
    out.append('*LandscapeOrientation: Plus90')
    out.append('*%KAVSpecialOption *VXUTF8_Version: 7')


def layout(out):
    # Pages hold scroll panes, scroll panes hold the roll-downs that hold
    # the controls.
    for p in range(PAGES):
        out.append(f'*%KAVPropPage NPPage{p}/Property Page {p}: True')
    out.append('*%KAVGroupName NPVXNotes/Job Notes: True')
    out.append('*%KAVGroupName NPPaperSource/Paper Source: True')
    for s in range(PANES):
        out.append(f'*%KAVGroupName NPPane{s}/Settings Pane {s}: True')
    for g in range(GROUPS):
        out.append(f'*%KAVGroupName NPGroup{g}/Settings Group {g}: True')
    for s in range(PANES):
        out.append(f'*%KAVParent NPPane{s}/NPPage{s % PAGES}: True|Scrollpane')
    out.append('*%KAVParent NPVXNotes/NPPane0: True|Rolldown')
    out.append('*%KAVParent NPPaperSource/NPPane1: True|Rolldown')
    for g in range(GROUPS):
        out.append(f'*%KAVParent NPGroup{g}/NPPane{g % PANES}: True|Rolldown')
    out.append('*%KAVSubGroupName NPPopupAccounting/Accounting')


def standard_options(out):
    sizes = [('Letter', 612, 792), ('Legal', 612, 1008), ('Tabloid', 792, 1224),
             ('A4', 595, 842), ('A3', 842, 1191), ('SRA3', 907, 1276)]
    out.append('*OpenGroup: General/General')
    for key in ('PageSize', 'PageRegion'):
        out.append(f'*OpenUI *{key}/Page Size: PickOne')
        out.append(f'*OrderDependency: 30 AnySetup *{key}')
        out.append(f'*Default{key}: Letter')
        for name, w, h in sizes:
            out.append(f'*{key} {name}/{name}: "<</PageSize[{w} {h}]/ImagingBBox null>>setpagedevice"')
        out.append(f'*CloseUI: *{key}')
    out.append('*DefaultImageableArea: Letter')
    for name, w, h in sizes:
        out.append(f'*ImageableArea {name}/{name}: "12 12 {w - 12} {h - 12}"')
    out.append('*DefaultPaperDimension: Letter')
    for name, w, h in sizes:
        out.append(f'*PaperDimension {name}/{name}: "{w} {h}"')
    out.append('*OpenUI *InputSlot/Paper Source: PickOne')
    out.append('*OrderDependency: 20 AnySetup *InputSlot')
    out.append('*DefaultInputSlot: Auto')
    out.append('*InputSlot Auto/Automatic Selection: ""')
    for t in range(1, 9):
        out.append(f'*InputSlot Tray{t}/Tray {t}: "<</MediaPosition {t - 1}>>setpagedevice"')
    out.append('*CloseUI: *InputSlot')
    out.append('*CloseGroup: General')
    out.append('*OpenGroup: InstallableOptions/Options Installed')
    for i in range(8):
        out.append(f'*OpenUI *VXInstalled{i}/Installable Unit {i}: PickOne')
        out.append(f'*OrderDependency: 10 AnySetup *VXInstalled{i}')
        out.append(f'*DefaultVXInstalled{i}: NotInstalled')
        out.append(f'*VXInstalled{i} NotInstalled/Not Installed: ""')
        out.append(f'*VXInstalled{i} Installed/Installed: ""')
        out.append(f'*CloseUI: *VXInstalled{i}')
    out.append('*CloseGroup: InstallableOptions')


def block_head(out, keyword, group, flags='Dynamic'):
    out.append(f'*%KAVFlags {keyword}: {flags}')
    out.append(f'*%KAVGroup {keyword}: NPGroup{group}')


def popup(out, i, many):
    kind = 'PickMany' if many else 'PickOne'
    key = f'VXMulti{i}' if many else f'VXOpt{i}'
    block_head(out, '*' + key, i % GROUPS, 'Dynamic|Quick' if i % 7 == 0 else 'Dynamic')
    out.append(f'*OpenUI *{key}/Production Option {i}: {kind}')
    out.append(f'*OrderDependency: {50 + i % 40} AnySetup *{key}')
    out.append(f'*Default{key}: C0')
    for c in range(POPUP_CHOICES):
        if c % 4 == 3:
            # Invocation code over several lines, as real vendor files have it.
            out.append(f'*{key} C{c}/Setting {c} of option {i}: "')
            out.append(f'  <</{key} {c} /Deferred true>> setpagedevice')
            out.append(f'  userdict /VXState{i} {c} put"')
            out.append('*End')
        else:
            out.append(f'*{key} C{c}/Setting {c} of option {i}: "<</{key} {c}>> setpagedevice"')
    out.append(f'*CloseUI: *{key}')


def boolean(out, i):
    key = f'VXBool{i}'
    block_head(out, '*' + key, (i * 3) % GROUPS)
    out.append(f'*OpenUI *{key}/Finishing Switch {i}: Boolean')
    out.append(f'*OrderDependency: 60 AnySetup *{key}')
    out.append(f'*Default{key}: {"True" if i % 2 else "False"}')
    out.append(f'*{key} True/On: "<</{key} true>> setpagedevice"')
    out.append(f'*{key} False/Off: "<</{key} false>> setpagedevice"')
    out.append(f'*CloseUI: *{key}')


def int_range(out, i, unit):
    key = f'*VXUnit{i}' if unit else f'*VXRange{i}'
    kw = '*%KAVUnitRange' if unit else '*%KAVRange'
    block_head(out, key, (i * 5) % GROUPS)
    out.append(f'{kw} {key}/Count Setting {i}: (1;{100 + i};1;{1 + i % 50}) '
               f'"userdict /{key[1:]} <{key}> put"')


def float_range(out, i):
    key = f'*VXFloat{i}'
    block_head(out, key, (i * 7) % GROUPS)
    out.append(f'*%KAVFloatRange {key}/Adjustment {i}: (0.5;{2 + i % 10}.0;0.25;1.0) '
               f'"userdict /{key[1:]} <{key}> put"')


def block_note(out, i):
    key = f'*VXNote{i}'
    flags = ['Alpha|Numeric|MinLength4', 'Numeric|Required|Remembered', 'Alpha|Space|Hyphen',
             'Password|Encrypt|AlwaysDisplay', 'Decimal|Negative', 'UTF8|MultiSpace|NoComma',
             'AESEncrypt|Password|LengthReq', 'PopupJN|Remembered|Alpha']
    block_head(out, key, (i * 11) % GROUPS)
    out.append(f'*%KAVJobNote {key}/Job Note {i}: "{16 + i % 48}|{flags[i % len(flags)]}"')
    if i % 2 == 0:
        out.append(f'*%Default{key[1:]}: "Note text {i}"')
    out.append(f'*%{key[1:]}: "/{key[1:]} (<{key}>) def"')


def loose_note(out, i):
    key = f'*VXLooseNote{i}'
    out.append(f'*%KAVJobNote {key}/Instruction {i}: "{32 + i % 32}|Alpha|Numeric|Space"')
    out.append(f'*%{key[1:]}: "/{key[1:]} (<{key}>) def"')


def special(out, i):
    out.append(f'*%KAVSpecialOption *VXSpecial{i}: ServerValue{i}')


def constraints(out):
    # Mirrored pairs between popups; the second choice is the other option's
    # default for every other pair.
    for n in range(CONSTRAINT_PAIRS):
        a = (n * 37) % POPUPS
        b = (n * 53 + 1) % POPUPS
        if a == b:
            b = (b + 1) % POPUPS
        ca = 1 + n % (POPUP_CHOICES - 1)
        cb = 0 if n % 2 == 0 else 1 + (n * 3) % (POPUP_CHOICES - 1)
        out.append(f'*UIConstraints: *VXOpt{a} C{ca} *VXOpt{b} C{cb}')
        out.append(f'*UIConstraints: *VXOpt{b} C{cb} *VXOpt{a} C{ca}')
    # Popups against booleans (the non-default state).
    for n in range(VENDOR_CONSTRAINTS):
        a = (n * 29) % POPUPS
        b = (n * 13) % BOOLEANS
        state = 'False' if b % 2 else 'True'
        out.append(f'*%KAVUIConstraints: *VXOpt{a} C{1 + n % (POPUP_CHOICES - 1)} *VXBool{b} {state}')
    for n in range(REQUIRES):
        a = (n * 31) % POPUPS
        b = (n * 17 + 5) % POPUPS
        out.append(f'*%KAVUIRequires: *VXOpt{a} C{1 + n % (POPUP_CHOICES - 1)} *VXOpt{b} C0')
    # Constraints on a whole option (the choice left out), against an
    # installable unit that is not installed by default.
    for n in range(WHOLE_OPTION):
        a = (n * 41) % POPUPS
        out.append(f'*UIConstraints: *VXInstalled{n % 8} Installed *VXOpt{a}')


def fonts(out):
    for name in ('Courier', 'Courier-Bold', 'Helvetica', 'Helvetica-Bold', 'Symbol',
                 'Times-Roman', 'Times-Bold', 'Times-Italic'):
        out.append(f'*Font {name}: Standard "(002.004S)" Standard ROM')


def generate(scale):
    out = []
    header(out)
    layout(out)
    standard_options(out)
    out.append('*% === Orlix options ===')
    for i in range(POPUPS * scale):
        popup(out, i, False)
    for i in range(PICK_MANY * scale):
        popup(out, i, True)
    for i in range(BOOLEANS * scale):
        boolean(out, i)
    for i in range(RANGES * scale):
        int_range(out, i, False)
    for i in range(UNIT_RANGES * scale):
        int_range(out, i, True)
    for i in range(FLOAT_RANGES * scale):
        float_range(out, i)
    for i in range(BLOCK_NOTES * scale):
        block_note(out, i)
    for i in range(LOOSE_NOTES * scale):
        loose_note(out, i)
    for i in range(SPECIALS * scale):
        special(out, i)
    out.append('*%ParamCustomPrintSize Width: 1 points 72 1296')
    out.append('*%ParamCustomPrintSize Height: 2 points 72 3600')
    for s in range(SHORTCUTS):
        out.append(f'*%VXShortcut *VXOpt{s * 3}')
    constraints(out)
    fonts(out)
    out.append('*% End of PPD file')
    for line in out:
        if len(line) > 255:
            raise SystemExit(f'line longer than 255 bytes: {line[:60]}...')
    return '\n'.join(out) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('out')
    parser.add_argument('--scale', type=int, default=1)
    args = parser.parse_args()
    text = generate(args.scale)
    with open(args.out, 'w', encoding='latin-1', newline='\n') as f:
        f.write(text)
    print(f'{args.out}: {len(text)} bytes', file=sys.stderr)


if __name__ == '__main__':
    main()
