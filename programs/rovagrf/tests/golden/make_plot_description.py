# SPDX-License-Identifier: Apache-2.0
# Writes empty_answers.grf: the plot-description file expected for the ranges
# x 1 to 1000 and y 10 to 1000 with the three layout questions answered by
# empty lines. Records typed from the file's layout; fixed records padded to
# 90 columns; the range records laid out column by column.
W = 90
def fixed(text):
    assert len(text) <= W
    return text.ljust(W)

curves = '''1243
3 4 0 0 0
OUTP1
65 66 48 5"NO " 0
"YES" "SOLID" 1.500e-001 5
"NO" 41 1.000e-001 1 1
48 9.900e+028 9.900e+028 0.000e+000 "DEFAULT" 1.000e-0011
"SOLID" 0 1.500e-001 9.9000000e+029 9.9000000e+029 200  2.000e+000 1
9.9000000e+029 9.9000000e+029 9.9000000e+029            9.9000000e+029 1.500e-001
OUTP2
65 66 65 5"NO " 0
"NO" "SOLID" 1.500e-001 1
"YES" 59 1.500e-001 1 3
48 9.900e+028 9.900e+028 0.000e+000 "DEFAULT"          1.000e-001 1
"SOLID" 0 1.500e-001 9.9000000e+029 9.9000000e+029     200 2.000e+000 1
9.9000000e+029 9.9000000e+029 9.9000000e+029           9.9000000e+029 1.500e-001
OUTP3
65 66 65 5"NO " 0
"YES" "SOLID" 1.500e-001 4
"NO" 41 1.000e-001 1 1
48 9.900e+028 9.900e+028 0.000e+000 "DEFAULT"          1.000e-001 1
"SOLID" 0 1.500e-001 9.9000000e+029 9.9000000e+029     200 2.000e+000 1
9.9000000e+029 9.9000000e+029 9.9000000e+029           9.9000000e+029 1.500e-001'''.split('\n')
records = [fixed(t) for t in curves]
assert len(records) == 23

# Columns 1, 2-15, 16, 17-30, 31, 32-51.
x_range = ' ' + '     .1000E+01' + ' ' + '     .1000E+04' + ' ' + '9.9000000e+028 2 7  '
y_range = ' ' + '     .1000E+02' + ' ' + '     .1000E+04' + ' ' + '9.9000000e+028 2 7  '
assert len(x_range) == 51
no_range = fixed('9.9000000e+028 9.9000000e+028 9.9000000e+028 2 7')
top_tail = ['0.0000000e+000 0.0000000e+000 1.5000000e-001 1 1', '10 2 1',
            '1 9.9000000e+028 0.0000000e+000 9.9000000e+028          2.5000000e-001',
            '"DEFAULT" "DEFAULT" ""', '4.0000000e-002']
records += [fixed('X-AXIS'), ' 2.5 2.5 6.0 88', x_range] + [fixed(t) for t in [
    '0.0000000e+000 1.0000000e+000 1.5000000e-001 1 1', '5 0 1',
    '1 9.9000000e+028 1.5000000e+000 9.9000000e+028          1.0000000e-001',
    '"DEFAULT" "DEFAULT" "Depth or AB/2 (m)"', '4.0000000e-002']]
records += [fixed('Y-AXIS'), ' 2.5 2.5 5.0 89', y_range] + [fixed(t) for t in [
    '2.7000000e+002 1.0000000e+000 1.5000000e-001 1 1', '5 0 1',
    '1 9.9000000e+028 0.0000000e+000 9.9000000e+028          1.0000000e-001',
    '"DEFAULT" "DEFAULT" "App. Resistivity  (ohm-m)"', '4.0000000e-002']]
records += [fixed('X2'), ' 2.5 7.5 6.0 88', no_range] + [fixed(t) for t in top_tail]
records += [fixed('Y2'), ' 8.5 2.5 5.0 89', no_range] + [fixed(t) for t in top_tail]
assert len(records) == 55
assert records[-1] == '4.0000000e-002' + ' ' * 76
open('empty_answers.grf', 'w', newline='').write(''.join(r + '\r\n' for r in records))
