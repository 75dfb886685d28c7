-- Every statement the program runs, in the Access dialect, with plausible values pasted in:
-- room 101 (code A1#101) of building A1, client 201, lease 301, bill 401, check-out 501,
-- today 2024-05-20. One statement per line; lines starting with -- are comments.
-- The statements run in this order on a new database holding those sample records.

-- data module: shared queries
select * from baseinfo where id=0
select * from baseinfo where flag = 9
select * from baseinfo where flag=2
select * from baseinfo where flag=4
select * from baseinfo where flag=6
select * from baseinfo where flag=8
select * from baseinfo where flag=10
select * from baseinfo where flag = 13
select * from baseinfo where flag=15
select * from baseinfo where flag=16
select * from baseinfo where flag=21
select * from baseinfo where flag=22
select * from baseinfo where flag=23
select * from baseinfo where flag =28
select * from baseinfo where flag = 29
select * from client_into where istrue=1
select * from cb where isover=0
select * from tf
select * from log
select * from cs

-- data module: record operations
select * from baseinfo where flag = 13 and code = '单间' and code <> '公寓'
select * from baseinfo where flag = 16 and expand4 = 'A1'
select * from baseinfo where flag = 13 and code = '单间'
select * from emp where emptype_id = 3
select * from emp where dept_id = 3
select * from baseinfo where flag=4 and expand8 = 2
select code from baseinfo where flag=4
select * from baseinfo where flag=2 and istrue=true
select * from baseinfo where flag=4 and expand10=false and id = 101
select * from client_into where istrue=true and fw_id=101
select expand18 from baseinfo where flag=16 and expand4='A1'
select tp1 from baseinfo where flag=16 and expand4='A1'
select max(id) from maxvalue where tablename = 'baseinfo'
insert into maxvalue(tablename, id) values('baseinfo',23)

-- statement catalogue
select * from client_into where istrue = true and jzlx_id = 5
select * from tf where id=501
select * from baseinfo where flag = 9 and code = 'system' and iif(isnull(expand1),'',expand1) =''
select a.*,b.expand13,b.expand14,b.expand5,b.z1,b.z2,b.z3,b.z4,b.zjyxq as yxq,b.yskye as jy,b.bm_id as bm from client_into a,baseinfo b where a.fw_id=b.id and a.istrue = true and a.fw_id = 101
update client_into set istrue=false where fw_id = 999
select * from cb where isover = false and fw_id =101
select a.*,b.expand2,b.expand4,b.name from client_into a,baseinfo b where b.flag=2 and a.kh_id=b.id and a.istrue=true and a.fw_id = 101
select a.*,b.expand2,b.expand4,b.name,c.expand1 as mj,c.expand20 as fwmemo,d.code as addr,c.z2,c.z3 from client_into a,baseinfo b,baseinfo c,baseinfo d where c.expand7=d.expand4 and c.flag=4 and a.fw_id=c.id and b.flag=2 and a.kh_id=b.id and a.istrue=true and a.fw_id = 101
select c.expand20 as cmemo,a.*,iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq,iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,'系统管理员' as kdr,'2024-05-20 10:15:00' as kdrq from cb a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = 401
select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*,iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq,iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,'系统管理员' as kdr,'2024-05-20 10:15:00' as kdrq from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and a.isover=false and a.iscb=true and c.flag=4 and a.fw_id=c.id
select c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*,iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq,iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,'系统管理员' as kdr,'2024-05-20 10:15:00' as kdrq from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id and a.isover=false and a.iscb=true and c.flag=4 and a.fw_id=c.id and a.id = 401
select a.jzlx,a.isdsf,a.isswf,a.isls,a.kh_id,a.fwzj,a.jfdate,a.jznum,a.rzds,a.rzqt,b.* from client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and a.istrue=true and a.fw_id = 101
select * from baseinfo where flag=2 and id=201
select * from baseinfo where flag=4 and expand10=false order by bm_id

-- check-in
select  * from baseinfo where flag=4 and id=101
select * from client_into where id=0
select * from baseinfo where flag=4 and id = 101
select * from tf where fw_id=101 order by tfdate desc
select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 and a.expand7=b.expand4 and a.code='A1#101'
update baseinfo set expand8=101,zjyxq='2024-05-01',js_man='A1#101',zdb='A1#101',expand6='一号楼' where flag=2 and id=201
update baseinfo set yskye=0 where flag=4 and id=101

-- lease corrections
select * from client_into where istrue=true and iif(isnull(fw_code),'',fw_code) like '%101%' and iif(isnull(fwcode),'',fwcode) like '%%' and iif(isnull(zkhname),'',zkhname) like '%张%' order by bm_id
select * from client_into where istrue=false and iif(isnull(fw_code),'',fw_code) like '%101%' and iif(isnull(fwcode),'',fwcode) like '%%' and iif(isnull(zkhname),'',zkhname) like '%张%' order by bm_id
select * from client_into where istrue=true order by bm_id
update baseinfo set expand8=0,js_man='' where flag=2 and expand8=101
update baseinfo set expand8=101,zjyxq='2024-05-01',zdb='A1#101',expand6='一号楼',js_man='A1#101' where flag=2 and id=201
select * from cb where isover=false and istrue=true and fw_id=101
update baseinfo set expand10=false,zjyxq=null where flag=4 and id = 999
update baseinfo set expand8=0 where flag=2 and expand8=999
delete * from baseinfo where expand8 = 999 and flag=14
select * from baseinfo where flag=2 and istrue=true and id=201
update client_into set lxdh='13800000000',sfzh='110101199001011234' where istrue=true and kh_id=201
update client_into set lxdh='13900000000',sfzh='110101199202021234',kh_id=201,zkhname='张三' where istrue=true and fw_code='A1#101'

-- check-out
select a.rs,a.ls,a.df,a.mq,a.zkhname,a.startdate,a.jzlx,a.yskye,b.expand18,b.expand12*a.jznum as hj,b.expand11 from client_into a,baseinfo b where a.istrue=true and a.fw_id=b.id and a.fw_id=101
select * from cb where fw_id=101 and lxr='张三' order by id desc
select * from baseinfo where flag=4 and id=101
select * from tf where id=0
select a.kh_id,a.sfzh,a.yj1,a.yj2,a.yj3,a.yj4,a.zkhname,a.jzlx,a.sbyj,b.expand5,c.expand4 as lxdh,b.expand13,b.expand14,b.field1,b.field2,b.field3,b.field4,b.field5,b.field6,(a.sbyj-b.expand13-b.expand14-b.field1-b.field2-b.field3-b.field4-b.field5-b.field6) as hj from client_into a,baseinfo b,baseinfo c where a.kh_id=c.id and a.istrue=true and a.fw_id=b.id and a.fw_id=101
select * from cb where istrue=true and isover=false and fw_id=101
update client_into set istrue=false,tfdate=#2024-05-20# where fw_id = 999
select * from client_into where istrue=true and kh_id=201
update baseinfo set istrue=false,js_date='2024-05-20' where flag=2 and expand8=999
delete * from baseinfo where expand8 = 999 and flag=14
select expand10 from baseinfo where flag=4 and id=101
update baseinfo set expand10=false where flag=4 and id=999
update baseinfo set zjyxq=null,yskye=0,expand9='2024-05-20' where flag=4 and id=999
update cb set istrue=false where fw_id=999

-- check-out correction
select * from tf where iif(isnull(fw_code),'',fw_code) like '%101%' order by tfdate desc
select * from Tf order by tfdate desc

-- bill computation, meter reading and payment
select * from cb where istrue=true and thismonth = 202404 and fw_id = 101 order by id desc
select * from cb where isover=false and istrue=true order by bm_id
select * from cb where isover=false and istrue=true and iif(isnull(fw_code),'',fw_code) like '%101%' order by bm_id
select cb_month,sum(lsyl) as hj from cb where cb_year = '2024' and fw_code='A1#101' group by cb_month order by cb_month
select cb_month,sum(ydl) as hj from cb where cb_year = '2024' and fw_code='A1#101' group by cb_month order by cb_month
select * from client_into  where istrue=true and fw_id=101
select * from cb where istrue=true and thismonth=202405 and fw_id=101
select cb_month,sum(lsyl) as hj from cb where istrue=true and cb_year = '2024' and fw_code='A1#101' and lxr='张三' and CLng(cb_month)<=5 group by cb_month order by CLng(cb_month)
select * from cb where isover=false and istrue=true and iif(isnull(fw_code),'',fw_code) like '%101%' and iif(isnull(fwcode),'',fwcode) like '%%' order by bm_id
select * from cb where isover=false and istrue=true order by bm_id
update client_into set jzlx='月交租' where istrue=true and fw_id=101
update baseinfo set zjyxq='2024-06-01' where flag=4 and id=101
update client_into set jzlx='月交租',zjyxq_zx='2024-06-01' where istrue=true and fw_id=101

-- charge correction
select * from cb where isover=true and iif(isnull(fw_code),'',fw_code) like '%101%' and iif(isnull(fwcode),'',fwcode) like '%%' and thismonth=202405 order by cldate desc
select * from cb where isover=true order by cldate desc
select thismonth from cb where fw_code='A1#101' and lxr='张三' order by thismonth desc
update baseinfo set zjyxq='2024-05-01' where flag=4 and code='A1#101'

-- printing
select a.*,b.expand2,b.expand3,b.expand4,b.name,c.expand20,c.code as fh,c.expand13 as dsf,c.expand14 as qtf from client_into a,baseinfo b,baseinfo c where a.istrue=true and a.kh_id=b.id and b.flag=2 and a.fw_id=c.id and c.flag=4 and a.fw_id = 101
update cb set isqdtf=false
select * from cb where isover=false and istrue=true and iif(isnull(glc),'',glc) like '%A1%' and iif(isnull(fw_code),'',fw_code) like '%101%' order by bm_id
update cb set isqdtf=true where isover=false and istrue=true and iif(isnull(glc),'',glc) like '%A1%' and iif(isnull(fw_code),'',fw_code) like '%101%'
update cb set isqdtf=false where isover=false and istrue=true and iif(isnull(glc),'',glc) like '%A1%' and iif(isnull(fw_code),'',fw_code) like '%101%'

-- forced change of paid-until date
select id,fw_id,fw_code,zkhname,startdate,jzlx,enddate from client_into where istrue=true
select * from baseinfo where flag=4 and expand10=true and iif(isnull(code),'',code) like '%101%' and iif(isnull(dxze),'',dxze) like '%%' order by bm_id
select * from baseinfo where flag=4 and expand10=true order by bm_id
select * from client_into where istrue=true and fw_code='A1#101'
update client_into set jzlx='季度交租' where istrue=true and fw_id=101

-- dictionary and ledger editor
select * from baseinfo where flag=4 and expand8 = 2
select * from baseinfo where flag=23 and iif(isnull(name),'',name) like '%%' and Cstr(year(expand9))+Cstr(iif(cint(month(expand9))<10,'0'+cstr(month(expand9)),cstr(month(expand9))))+Cstr(iif(cint(day(expand9))<10,'0'+cstr(day(expand9)),cstr(day(expand9)))) >='20240501' and Cstr(year(expand9))+Cstr(iif(cint(month(expand9))<10,'0'+cstr(month(expand9)),cstr(month(expand9))))+Cstr(iif(cint(day(expand9))<10,'0'+cstr(day(expand9)),cstr(day(expand9)))) <='20240520' order by expand9
select * from baseinfo where flag=29 and id = 105
select * from baseinfo where flag=6 and id = 106
select * from baseinfo where flag=8 and id = 107
select * from baseinfo where flag=23 and id = 108

-- rooms
select id,fw_id,zkhname,jzlx,jfdate from client_into where istrue=true
select * from baseinfo where flag=4 order by bm_id
select * from baseinfo where flag=4 and expand10=true order by bm_id
select * from baseinfo where flag=4 and iif(isnull(code),'',code) like '%101%' and iif(isnull(dxze),'',dxze) like '%%' order by bm_id
select id,kh_id,fw_code,zkhname,lxdh,sfzh from client_into where istrue=true and fw_code='A1#101'
select * from baseinfo where flag=2 and istrue=true and id=0
select (a.hj-a.sbyj) as dxze1,a.*,b.expand2,b.expand3,b.expand4,b.name,c.expand20,c.code as fh,c.expand13 as dsf,c.expand14 as qtf from client_into a,baseinfo b,baseinfo c where a.istrue=true and a.kh_id=b.id and b.flag=2 and a.fw_id=c.id and c.flag=4 and a.fw_id = 101
select flag,expand4 from baseinfo where flag=16
select expand23,expand10,zjyxq,yskye,id,code from baseinfo where flag=4 and expand7='A1' order by bm_id
select zkhname,startdate from client_into where istrue=true and fw_code='A1#101'
select id,expand30,code,expand7,dxze,bm_id,flag from baseinfo where flag=4 order by bm_id
update baseinfo set bm_id=9999 where flag=4
update baseinfo set code='A1#998' where flag in (8,29) and code='A1#999'
update client_into set fw_code='A1#998' where fw_code='A1#999'
update cb set fw_code='A1#998' where fw_code='A1#999'
update bfy set code='A1#998' where code='A1#999'
update tf set fw_code='A1#998' where fw_code='A1#999'
update baseinfo set zdb='A1#998' where flag=2 and istrue=true and zdb='A1#999'

-- clients
select * from baseinfo where flag=2 and istrue=true and iif(isnull(name),'',name) like '%张%' and iif(isnull(expand2),'',expand2) like '%1101%'
select * from client_into where istrue=true and iif(isnull(fw_code),'',fw_code) like '%101%' and iif(isnull(zkhname),'',zkhname) like '%张%'  order by fw_code
select * from client_into where istrue=true order by fw_code
select * from baseinfo where flag=4 and id=101
select * from baseinfo where flag=2 and id=201
select * from cb where istrue=true and fw_id=101 and lxr='张三' order by cb_update desc
select id,code from baseinfo where flag=4
select id,expand8,name,expand1,expand2,expand4,expand5,expand9,code,expand7,expand15,flag from baseinfo where flag=2 and istrue=true

-- receivable and received table
update baseinfo set zjyxq_ys=zjyxq-tq_ts where flag=4 and expand10=true
delete * from start_month_yw
insert into start_month_yw(sflx,tfdate,mj,jfdate,hth,mj1,hj,fw_id,fw_code,glc,yskye,zjyxq,bm_id,startdate,enddate,jzlx,yj,khname,zj,zlq,htze,expand10,tp,zjyxq_ys,month1,month2,month3,month4,month5,month6,month7,month8,month9,month10,month11,month12) select '入住',a.expand9,iif(isnull(a.expand1),0,a.expand1),b.jfdate,b.hth,b.lxdh,b.hj,a.id,a.code,a.expand30,iif(isnull(a.yskye),0,a.yskye),a.zjyxq,a.bm_id,b.startdate,b.enddate,b.jzlx,b.sbyj,b.zkhname,a.expand5,DATEDIFF("m",b.startdate,b.enddate),b.bszj,a.expand10,a.tp,a.zjyxq_ys,0,0,0,0,0,0,0,0,0,0,0,0 from baseinfo a,client_into b where a.code=b.fw_code and a.flag=4 and b.istrue=true and iif(isnull(a.expand7),'',a.expand7) like '%A1%' order by a.bm_id
insert into start_month_yw(tfdate,mj,fw_id,fw_code,glc,bm_id,expand10,tp,month1,month2,month3,month4,month5,month6,month7,month8,month9,month10,month11,month12) select expand9,iif(isnull(expand1),0,expand1),id,code,expand30,bm_id,expand10,tp,0,0,0,0,0,0,0,0,0,0,0,0 from baseinfo where flag=4 and expand10=false
select * from start_month_yw
select fw_code,fwzj,Cstr(year(cb_update))+Cstr(iif(cint(month(cb_update))<10,'0'+cstr(month(cb_update)),cstr(month(cb_update)))) as cb_update,Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq)))) as zjyxq,DateDiff("d",cb_update,cldate) as ts from cb where isover=true and fw_code='A1#101' and hth='HT001' order by thismonth
select hj,Cstr(year(startdate))+Cstr(iif(cint(month(startdate))<10,'0'+cstr(month(startdate)),cstr(month(startdate)))),Cstr(year(zjyxq_zx))+Cstr(iif(cint(month(zjyxq_zx))<10,'0'+cstr(month(zjyxq_zx)),cstr(month(zjyxq_zx)))) from client_into where fw_code='A1#101' and hth='HT001'
update start_month_yw set month5=3 where fw_code='A1#101' and 202405<=202406 and month5=0
update start_month_yw set dqqf=DATEDIFF("m",zjyxq,'2024-05-20') where expand10=true  and Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))<>'202405' and Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))+Cstr(iif(cint(day(zjyxq))<10,'0'+cstr(day(zjyxq)),cstr(day(zjyxq))))<'20240520'
update start_month_yw set dqys=DATEDIFF("m",'2024-05-20',zjyxq)-1 where expand10=true and Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))+Cstr(iif(cint(day(zjyxq))<10,'0'+cstr(day(zjyxq)),cstr(day(zjyxq))))>'20240520'
update start_month_yw set dqys=DATEDIFF("m",'2024-05-20',zjyxq) where expand10=true and Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))+Cstr(iif(cint(day(zjyxq))<10,'0'+cstr(day(zjyxq)),cstr(day(zjyxq))))>'20240520'
select iif(isnull(sum(ysje)),0,sum(ysje)),sum(fwzj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(ft_sf),sum(ft_df),sum(znj),lxr from cb where isover=false and thismonth=202405 and fw_code='A1#101' group by lxr
select iif(isnull(sum(ssje)),0,sum(ssje)),sum(fwzj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(ft_sf),sum(ft_df),sum(znj),lxr from cb where isover=true and thismonth=202405 and fw_code='A1#101' group by lxr
select iif(isnull(sum(ysje)),0,sum(ysje)),sum(fwzj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(ft_sf),sum(ft_df),sum(znj),lxr from cb where isover=false and Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))='202406' and fw_code='A1#101' group by lxr
update start_month_yw set byws=zj,sflx='收租水电' where fw_code='A1#101'
update start_month_yw set byws=zj,sflx='未抄表' where fw_code='A1#101'
update start_month_yw set dqqf=dqqf*zj where expand10=true and dqqf<>0
update start_month_yw set dqqf=dqqf+iif(isnull(yskye),0,yskye) where expand10=true and iif(isnull(yskye),0,yskye)<>0
update start_month_yw set dqys=0 where dqys<0
update start_month_yw set dqys=dqys*zj where expand10=true and dqys>0
update start_month_yw set byws=0,dqys=dqys*zj where expand10=true and dqys>0
select * from start_month_yw where iif(isnull(byws),0,byws)+iif(isnull(dqqf),0,dqqf)+iif(isnull(dqys),0,dqys)-yskye=0 or dqys>0
select sum(hj),sum(yjfy),sum(sbyj),sum(rzds),sum(rzqt),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),zjyxq_zx from client_into where istrue=true and fw_code='A1#101' and Cstr(year(startdate))+Cstr(iif(cint(month(startdate))<10,'0'+cstr(month(startdate)),cstr(month(startdate))))='202405' group by zjyxq_zx
select -iif(isnull(sum(tfje)),0,sum(tfje)),sum(thfz),-sum(yj),sum(dsf),sum(swf),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),lxr,lxdh from tf where fw_code='A1#101' and Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),cstr(month(tfdate))))='202405' group by lxr, lxdh, fw_code, tfdate
select sum(expand12) from baseinfo where flag=29 and code='A1#101' group by code
update start_month_yw set nbbm='空房' where expand10=false
update start_month_yw set nbbm='已收' where expand10=true and bysf>0 and sflx<>'退房'
update start_month_yw set nbbm='未收' where expand10=true and byws>0
update start_month_yw set nbbm='已收' where iif(isnull(nbbm),'',nbbm)=''
update start_month_yw set nbbm='欠费',sflx='' where expand10=true and sflx<>'退房' and Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))+Cstr(iif(cint(day(zjyxq))<10,'0'+cstr(day(zjyxq)),cstr(day(zjyxq))))<'20240520'
select * from start_month_yw order by bm_id
update start_month_yw set month5=1,zj5=1500 where fw_code='A1#101' and month5=0
update start_month_yw set month5=2 where fw_code='A1#101' and month5=0
update start_month_yw set month1=1,month2=1,month3=1,month4=1,month5=1,month6=1,month7=1,month8=1,month9=1,month10=1,month11=1,month12=1,hj=hj+1500 where fw_code='A1#101'

-- account audit and journal
delete * from dzday
insert into dzday(czy,fw_code,glc,khname,cqgf,field1,field2,field3,field4,field5,field6,yj,zj,dsf,qtf,ssje,ysje,czf,thismonth,gz) select '入住',fw_code,glc,zkhname,sum(sbyj),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(sbyj),sum(yjfy),sum(rzds),sum(rzqt),sum(hj),sum(ysje),sum(czje),Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq)))),sum(yskye) from client_into where Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq)))) >= '20240501' and Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq)))) <= '20240520' group by zkhname,glc,fw_code,Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq))))
insert into dzday(czy,fw_code,khname,glc,cqgf,wyj,field1,field2,field3,field4,field5,field6,yj,ssje,ysje,lsf,rsf,df,mqf,zj,dsf,qtf,thismonth,wsfy) select '退房',fw_code,lxr,glc,-sum(yj),sum(yj1),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),0,-sum(tfje),-sum(tfje),sum(lsfy),sum(rsfy),sum(ydfy),sum(mqfy),sum(thfz),sum(dsf),sum(swf),Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),cstr(month(tfdate))))+Cstr(iif(cint(day(tfdate))<10,'0'+cstr(day(tfdate)),cstr(day(tfdate)))),sum(yskye) from tf where Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),cstr(month(tfdate))))+Cstr(iif(cint(day(tfdate))<10,'0'+cstr(day(tfdate)),cstr(day(tfdate)))) >= '20240501' and Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),cstr(month(tfdate))))+Cstr(iif(cint(day(tfdate))<10,'0'+cstr(day(tfdate)),cstr(day(tfdate)))) <= '20240520' group by lxr,glc,fw_code,Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),cstr(month(tfdate))))+Cstr(iif(cint(day(tfdate))<10,'0'+cstr(day(tfdate)),cstr(day(tfdate))))
update cb set cldate=cbdatetime where cldate is null
insert into dzday(czy,fw_code,khname,wsfy,glc,field1,field2,field3,field4,field5,field6,ssje,ysje,lsf,rsf,df,mqf,zj,dsf,qtf,znj,thismonth,gz) select '租金水电',fw_code,lxr,sum(up_yskye),glc,sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(ssje),sum(ysje),sum(lsfy),sum(rsfy),sum(ydfy),sum(mqfy),sum(fwzj),sum(dsf),sum(swf),sum(znj),Cstr(year(cldate))+Cstr(iif(cint(month(cldate))<10,'0'+cstr(month(cldate)),cstr(month(cldate))))+Cstr(iif(cint(day(cldate))<10,'0'+cstr(day(cldate)),cstr(day(cldate)))),sum(yskye) from cb where isover=true and Cstr(year(cldate))+Cstr(iif(cint(month(cldate))<10,'0'+cstr(month(cldate)),cstr(month(cldate))))+Cstr(iif(cint(day(cldate))<10,'0'+cstr(day(cldate)),cstr(day(cldate)))) >= '20240501' and Cstr(year(cldate))+Cstr(iif(cint(month(cldate))<10,'0'+cstr(month(cldate)),cstr(month(cldate))))+Cstr(iif(cint(day(cldate))<10,'0'+cstr(day(cldate)),cstr(day(cldate)))) <= '20240520' group by lxr,glc,fw_code,Cstr(year(cldate))+Cstr(iif(cint(month(cldate))<10,'0'+cstr(month(cldate)),cstr(month(cldate))))+Cstr(iif(cint(day(cldate))<10,'0'+cstr(day(cldate)),cstr(day(cldate))))
insert into dzday(czy,wh,ssje,ysje,thismonth,sfr,zcxm)select '其他支出',sum(expand12),-sum(expand12),-sum(expand12),Cstr(year(expand9))+Cstr(iif(cint(month(expand9))<10,'0'+cstr(month(expand9)),cstr(month(expand9))))+Cstr(iif(cint(day(expand9))<10,'0'+cstr(day(expand9)),cstr(day(expand9)))),zdb,sum(expand12) from baseinfo where flag=23 and Cstr(year(expand9))+Cstr(iif(cint(month(expand9))<10,'0'+cstr(month(expand9)),cstr(month(expand9))))+Cstr(iif(cint(day(expand9))<10,'0'+cstr(day(expand9)),cstr(day(expand9)))) >= '20240501' and Cstr(year(expand9))+Cstr(iif(cint(month(expand9))<10,'0'+cstr(month(expand9)),cstr(month(expand9))))+Cstr(iif(cint(day(expand9))<10,'0'+cstr(day(expand9)),cstr(day(expand9)))) <= '20240520' group by zdb,expand24,expand20,name,expand2,expand9
select * from dzday  where iif(isnull(fw_code),'',fw_code) like '%101%' and iif(isnull(khname),'',khname) like '%%' and iif(isnull(czy),'',czy) like '%%' order by thismonth,fw_code

-- data error scanner
select fw_id,zkhname,jzlx,jfdate,startdate from client_into where istrue=true
select id,code,zjyxq from baseinfo where flag=4
update baseinfo set expand10=false where flag=4 and code not in (select fw_code from client_into where istrue=true)
update baseinfo set expand10=true where flag=4 and code in (select fw_code from client_into where istrue=true)
select a.id,a.code,a.zjyxq from baseinfo a,client_into b where a.code=b.fw_code and a.flag=4 and b.istrue=true and day(a.zjyxq)<>b.jfdate and day(a.zjyxq)<=28
update client_into set jfdate=1 where istrue=true and fw_code='A1#101'
select a.id,a.code,a.zjyxq from baseinfo a,client_into b where a.code=b.fw_code and a.flag=4 and b.istrue=true and b.jfdate<>0 and day(a.zjyxq)>28
update client_into set jfdate=0 where istrue=true and fw_code='A1#999'
update baseinfo set is_sc=false where flag=4
select * from baseinfo where flag=4 and expand10=true order by bm_id
select zkhname from client_into where istrue=true and fw_code='A1#101'
select top 1 * from cb where isover=true and fw_code='A1#101' and lxr='张三' order by thismonth desc
select id,code,yskye,zjyxq,www_date from baseinfo where flag=4 and expand10=true and is_sc=true order by bm_id
update client_into set is_sc=false where istrue=true
select id,fw_code,zkhname,fwzj,jzlx,sbyj,yjfy,is_sc from client_into where istrue=true
select id,fw_code,zkhname,fwzj,jzlx,sbyj,yjfy,is_sc from client_into where istrue=true and is_sc=true
select id,fw_code,lxr,thismonth,jzlx,fwzj,ysje,isover,istrue,bm_id from cb where isover=false and istrue=true and fwzj>0 and thismonth<(select Cstr(year(a.zjyxq))+Cstr(iif(cint(month(a.zjyxq))<10,'0'+cstr(month(a.zjyxq)),cstr(month(a.zjyxq)))) from baseinfo a where a.flag=4 and a.code=fw_code) order by bm_id

-- browse windows
select *,jzlx as lx from cb where thismonth >= 202401 and thismonth <= 202405 and iif(isnull(fwcode),'',fwcode) like '%%' and iif(isnull(fw_code),'',fw_code) like '%101%' order by bm_id
select * from cb where isover = true and thismonth >= 202401 and thismonth <= 202405 and iif(isnull(fwcode),'',fwcode) like '%%' and iif(isnull(fw_code),'',fw_code) like '%101%' order by bm_id
select * from client_into  where Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq)))) >='20240501' and Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq)))) <='20240520' and iif(isnull(fwcode),'',fwcode) like '%%' and iif(isnull(fw_code),'',fw_code) like '%101%' order by kdrq desc
select * from tf where Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),cstr(month(tfdate))))+Cstr(iif(cint(day(tfdate))<10,'0'+cstr(day(tfdate)),cstr(day(tfdate)))) >='20240501' and Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),cstr(month(tfdate))))+Cstr(iif(cint(day(tfdate))<10,'0'+cstr(day(tfdate)),cstr(day(tfdate)))) <='20240520'

-- login and operators
select * from baseinfo where flag=9
update baseinfo set expand1 = 'abc123' where flag = 9 and code = 'system'
select * from baseinfo where flag = 9 and code = 'system' and iif(isnull(expand1),'',expand1) ='abc123'

-- home page
update baseinfo set bm_id=9999 where flag=4 and bm_id is null
update baseinfo set zjyxq='2000-01-01' where flag=4 and expand10=true and zjyxq is null
update client_into set zjyxq_zx=zjyxq where zjyxq_zx is null
SELECT max(id),fw_code FROM client_into T1 WHERE (fw_code <> '') AND (istrue=true) and ((SELECT COUNT(*) FROM client_into T2 WHERE t2.fw_code <> '' and t2.istrue=true AND T1.fw_code = T2.fw_code) > 1) group by fw_code
update client_into set istrue=false where id<302 and fw_code='A1#999'
update client_into set kdrq=startdate where kdrq is null
select count(*) from baseinfo where flag=4 and expand10=true and DATEDIFF("d", zjyxq, '2024-05-20')>0
select count(*) from baseinfo where flag=4 and expand10=false
delete * from wcb
insert into wcb(fw_id,kh_id,jfdate) select a.fw_id,a.kh_id,iif(a.jfdate=0,31,a.jfdate) from client_into a,baseinfo b where a.fw_id=b.id and Cstr(year(b.zjyxq))+Cstr(iif(cint(month(b.zjyxq))<10,'0'+cstr(month(b.zjyxq)),cstr(month(b.zjyxq))))=202405 and b.flag=4 and a.fw_id not in (select fw_id from cb where thismonth = 202405) and a.istrue=true and b.expand10=true
update wcb set jfdate=31 where jfdate>31
update wcb set ts=DATEDIFF("d", '2024-05-20',CDate('2024'+'-'+'05'+'-'+CStr(jfdate)))
select count(*) from wcb where ts>=0 and ts<=5
select * from baseinfo where flag=4 and expand10=false order by bm_id
select * from baseinfo where flag=4 order by bm_id
select fw_id,zkhname,jzlx,lxdh from client_into where istrue=true
select expand30 as glc,code as fw_code,expand5 as fwzj,id as kh_id,zjyxq, DATEDIFF("d", zjyxq, '2024-05-20') as ts from baseinfo where flag=4 and expand10=true  and DATEDIFF("d", zjyxq, '2024-05-20')>0 order by zjyxq
delete * from wcb
delete * from wcb1
insert into wcb(fw_id,kh_id,glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,kdrq,enddate,zjyxq) select a.fw_id,a.kh_id,a.glc,a.fw_code,a.zkhname,a.fwzj,iif(a.jfdate=0,31,a.jfdate),a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq from client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and a.fw_id not in (select fw_id from cb where thismonth = 202405) and a.istrue=true and b.expand10=true
delete * from wcb
insert into wcb(fw_id,kh_id,glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,kdrq,enddate,zjyxq) select a.fw_id,a.kh_id,a.glc,a.fw_code,a.zkhname,a.fwzj,iif(a.jfdate=0,31,a.jfdate),a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq from client_into a,baseinfo b where a.fw_id=b.id and Cstr(year(b.zjyxq))+Cstr(iif(cint(month(b.zjyxq))<10,'0'+cstr(month(b.zjyxq)),cstr(month(b.zjyxq))))=202405 and b.flag=4 and a.fw_id not in (select fw_id from cb where thismonth = 202405) and a.istrue=true and b.expand10=true
insert into wcb1(glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,kdrq,enddate,zjyxq) select a.glc,a.fw_code,a.zkhname,a.fwzj,iif(a.jfdate=0,31,a.jfdate),a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq from client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and a.fw_id not in (select fw_id from wcb) and a.istrue=true and b.expand10=true and a.fw_id not in (select fw_id from cb where thismonth=202405)
select fw_id,jzlx,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl from wcb
select top 1 id,fw_code,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl from cb where istrue=true and thismonth = 202404 and fw_id = 101 order by id desc
update wcb set rs=0,ls=120.5,df=3300,mq=0,rsyl=0,lsyl=6.5,ydl=180,mqyl=0 where fw_id=101
update wcb set jfdate=31 where jfdate>31
update wcb set ts=DATEDIFF("d",'2024-05-20',zjyxq)
select 202405 as thismonth,* from wcb where ts>=0 and ts<=5 order by fw_code
select * from wcb1
select id,glc,fw_code,lxr from cb where thismonth=202405

-- data repair
select id,code,expand10 from baseinfo where flag=4 order by bm_id
select id,fw_code from client_into where istrue=true and fw_code='A1#101'
update baseinfo set expand10=false where flag=4 and code='A1#999'
update baseinfo set expand10=true where flag=4 and code='A1#101'
select id,kh_id,zkhname,lxdh from client_into where istrue=true
select name,expand4 from baseinfo where flag=2 and id=201
select id,kh_id,lxr,lxdh from cb where isover=false and istrue=true
select * from baseinfo where flag=4
update client_into set bm_id=1,fw_code='A1#101',fwcode='101',glc='A1' where istrue=true and fw_id=101
update cb set bm_id=1,fw_code='A1#101',fwcode='101',glc='A1' where isover=false and istrue=true and fw_id=101
select * from baseinfo where flag=2 and istrue=true
select * from client_into where kh_id=201
select * from client_into where kh_id1=201
update baseinfo set js_man='A1#101',zjyxq='2024-05-01' where flag=2 and id=201
update baseinfo set expand8=0,js_man='' where flag=2 and id=999
delete * from baseinfo where iif(isnull(name),'',name)='' and flag=2
update baseinfo set expand2=replace(expand2,' ',''),expand4=replace(expand4,' ','') where flag=2
select id,code,expand7 from baseinfo where flag=4
update baseinfo set expand30='A1' where flag=4 and code='A1#101'
update client_into set glc='A1' where fw_code='A1#101'
update cb set glc='A1' where fw_code='A1#101'
update tf set glc='A1' where fw_code='A1#101'

-- data clearing
delete * from baseinfo where id>22
delete * from cb
delete * from cb1
delete * from client_into
delete * from dz
delete * from dzday
delete * from fwcz_wt
delete * from gz
delete * from log
delete * from maxvalue
insert into maxvalue(tablename,id) values('baseinfo',15)
delete * from mon
delete * from sfyk
delete * from tf
delete * from tf1
delete * from wcb
delete * from wcb1
delete * from bfy
